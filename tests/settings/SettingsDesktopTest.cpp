// The hotkey tab on the test desktop: a key the user presses (through XTest)
// while the tab records becomes the push-to-talk key, and holding it then
// starts a dictation.
#include "FakeUserKeyboard.h"
#include "TextFieldProcess.h"
#include "app/AppStateFakes.h"
#include "core/AppSettings.h"
#include "core/QtTimerSource.h"
#include "desktop/HotkeyManager.h"
#include "core/MemoryDefaultsDomain.h"
#include "os/x11/InjectedKeyLedger.h"
#include "os/x11/X11KeyboardMonitor.h"
#include "ui/settings/HotkeyTab.h"
#include "ui/settings/HotkeyTabModel.h"

#include <QPushButton>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, ...) break its templates.
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

TEST(SettingsDesktopTest, TheHotkeyTabRecordsARealKeyThatThenStartsADictation)
{
    FakeDesktop desktop;
    QtTimerSource timers;
    InjectedKeyLedger ledger{timers};
    X11KeyboardMonitor keyboard{ledger};
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    recognizer->present = {WhisperModel::medium};
    MemoryDefaultsDomain defaults;
    AppSettings settings(defaults);
    AppState::Services services = desktop.services(
        recognizer, [] { return std::unique_ptr<CorrectionStore>(); }, [] { return std::uint64_t{0}; });
    AppState appState(settings, AppState::Services{
                                    .keyboardMonitor = keyboard,
                                    .eventPoster = services.eventPoster,
                                    .pasteboard = services.pasteboard,
                                    .workspace = services.workspace,
                                    .permissionProbe = services.permissionProbe,
                                    .audioInput = services.audioInput,
                                    .audioOutput = services.audioOutput,
                                    .timers = services.timers,
                                    .whisperEngine = recognizer,
                                    .openCorrectionStore = services.openCorrectionStore,
                                    .currentModifierFlags = services.currentModifierFlags,
                                    .ownBundleIdentifier = services.ownBundleIdentifier,
                                });
    ASSERT_TRUE(appState.hotkeyManager().isStarted());

    HotkeyTabModel model(appState);
    HotkeyTab tab(model);
    tab.show();
    QPushButton* record = tab.findChild<QPushButton*>();
    ASSERT_NE(record, nullptr);
    record->click();
    EXPECT_EQ(record->text(), QStringLiteral("Taste drücken..."));

    FakeUserKeyboard user;
    user.tap(XK_F7);
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return !model.isRecordingKey(); }, 3s));
    EXPECT_EQ(settings.hotkeyCode(), 98);
    EXPECT_EQ(model.hotkeyName(), QStringLiteral("F7"));
    EXPECT_EQ(record->text(), QStringLiteral("Hotkey ändern"));

    user.press(XK_F7);
    EXPECT_TRUE(
        TextFieldProcess::pollUntil([&] { return appState.recordingState() == RecordingState::recording; }, 3s));
    user.release(XK_F7);
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return appState.recordingState() != RecordingState::recording; }, 3s));
}

} // namespace
