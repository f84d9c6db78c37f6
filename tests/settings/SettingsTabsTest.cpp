#include "SettingsFixture.h"
#include "TempHome.h"
#include "desktop/HotkeyManager.h"
#include "learning/PromptBuilder.h"
#include "os/KeyEvent.h"
#include "os/linux/XdgAutostartLoginItem.h"
#include "audio/VoiceActivityDetector.h"
#include "ui/settings/CalibrationTabModel.h"
#include "ui/settings/CorrectionsTab.h"
#include "ui/settings/CorrectionsTabModel.h"
#include "ui/settings/GeneralTabModel.h"
#include "ui/settings/HotkeyTab.h"
#include "ui/settings/HotkeyTabModel.h"
#include "ui/settings/TextInjectionTabModel.h"
#include "ui/settings/VocabularyTabModel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr std::uint16_t kF5 = 96;

// ---------------------------------------------------------------- Allgemein

class GeneralTabTest : public ::testing::Test {
protected:
    TempHome home;
    MemoryDefaultsDomain defaults;
    AppSettings settings{defaults};
    XdgAutostartLoginItem loginItem{QStringLiteral("/usr/bin/talvinko"), XdgAutostartLoginItem::defaultAutostartFolder()};
    GeneralTabModel model{settings, loginItem};
};

TEST_F(GeneralTabTest, SwitchingOnAndOffRegistersAndStoresTheSetting)
{
    model.refresh();
    EXPECT_FALSE(model.loginItemEnabled());

    model.setLoginItemEnabled(true);
    EXPECT_TRUE(model.loginItemEnabled());
    EXPECT_FALSE(model.loginItemError().has_value());
    EXPECT_TRUE(settings.launchAtLogin());
    EXPECT_TRUE(QFile::exists(home.configHome() + QStringLiteral("/autostart/talvinko.desktop")));

    model.setLoginItemEnabled(false);
    EXPECT_FALSE(model.loginItemEnabled());
    EXPECT_FALSE(settings.launchAtLogin());
    EXPECT_FALSE(QFile::exists(loginItem.entryPath()));
}

TEST_F(GeneralTabTest, HistoryRetentionIsChosenFromFiveWithACaptionSayingWhatIsKept)
{
    EXPECT_EQ(GeneralTabModel::retentionChoices(),
              QStringList({QStringLiteral("Aus"), QStringLiteral("1 Tag"), QStringLiteral("7 Tage"),
                           QStringLiteral("30 Tage"), QStringLiteral("Unbegrenzt")}));
    EXPECT_EQ(model.retentionIndex(), 2);
    EXPECT_TRUE(model.retentionCaption().contains(QStringLiteral("ältere als 7 Tage")));
    model.setRetentionIndex(0);
    EXPECT_EQ(settings.historyRetention(), HistoryRetention::off);
    EXPECT_TRUE(model.retentionCaption().startsWith(QStringLiteral("Talvinko speichert keine Diktate")));
    model.setRetentionIndex(4);
    EXPECT_EQ(settings.historyRetention(), HistoryRetention::unlimited);
    EXPECT_TRUE(model.retentionCaption().endsWith(QStringLiteral("bis du sie löschst.")));
    model.setRetentionIndex(5);
    model.setRetentionIndex(-1);
    EXPECT_EQ(settings.historyRetention(), HistoryRetention::unlimited);
}

TEST_F(GeneralTabTest, AFolderThatCannotBeWrittenShowsWhyAndTheRealStatus)
{
    QDir().mkpath(home.configHome());
    QFile blocker(home.configHome() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    model.setLoginItemEnabled(true);
    EXPECT_FALSE(model.loginItemEnabled());
    ASSERT_TRUE(model.loginItemError().has_value());
    EXPECT_TRUE(model.loginItemError()->contains(QStringLiteral("konnte nicht angelegt werden")))
        << qPrintable(*model.loginItemError());
    EXPECT_FALSE(model.loginItemError()->contains(QStringLiteral("signierten")));
    EXPECT_FALSE(settings.launchAtLogin());

    // The next successful change clears the message.
    QFile::remove(blocker.fileName());
    model.setLoginItemEnabled(true);
    EXPECT_FALSE(model.loginItemError().has_value());
}

TEST_F(GeneralTabTest, AnEntryRemovedBehindOurBackShowsOffWhenTheTabIsShownAgain)
{
    model.setLoginItemEnabled(true);
    QFile::remove(loginItem.entryPath());
    model.refresh();
    EXPECT_FALSE(model.loginItemEnabled());
    EXPECT_TRUE(settings.launchAtLogin());
}

// ------------------------------------------------------------------- Hotkey

class HotkeyTabTest : public ::testing::Test {
protected:
    SettingsFixture fixture;
    AppSettings& settings = fixture.settings;
    HotkeyTabModel model{*fixture.appState};
};

struct DelayCase {
    int sliderValue;
    const char* label;
};

void PrintTo(const DelayCase& c, std::ostream* os)
{
    *os << c.label;
}

class HotkeyDelaySliderTest : public HotkeyTabTest, public ::testing::WithParamInterface<DelayCase> {
};

TEST_P(HotkeyDelaySliderTest, TheLabelShowsTheStoredMilliseconds)
{
    settings.setAutoSendReturn(true);
    HotkeyTab tab(model);
    auto* slider = tab.findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    slider->setValue(GetParam().sliderValue);
    EXPECT_EQ(settings.autoSendDelay() % HotkeyTabModel::delayStep, 0);
    EXPECT_EQ(model.delayLabel(), QString::fromUtf8(GetParam().label));
    bool shown = false;
    for (auto* label : tab.findChildren<QLabel*>())
        shown = shown || label->text() == QString::fromUtf8(GetParam().label);
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Ends, HotkeyDelaySliderTest,
                         ::testing::Values(DelayCase{0, "0 ms"}, DelayCase{3, "150 ms"}, DelayCase{20, "1000 ms"}),
                         [](const auto& info) { return "Step" + std::to_string(info.param.sliderValue); });

TEST_F(HotkeyTabTest, TheDelayStoresTheIntegerPartOfTheSliderValue)
{
    settings.setAutoSendReturn(true);
    model.setAutoSendDelay(250.9);
    EXPECT_EQ(settings.autoSendDelay(), 250);
}

TEST_F(HotkeyTabTest, WithReturnOffTheDelayRowAndTipAreInert)
{
    settings.setAutoSendReturn(true);
    settings.setAutoSendDelay(300);
    settings.setAutoSendReturn(false);
    HotkeyTab tab(model);
    auto* slider = tab.findChild<QSlider*>();
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(model.delayEnabled());
    for (auto* label : tab.findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Tipp:"))) {
            EXPECT_FALSE(label->isEnabled());
        }
    }
    model.setAutoSendDelay(800);
    EXPECT_EQ(settings.autoSendDelay(), 300);

    settings.setAutoSendReturn(true);
    EXPECT_TRUE(slider->isEnabled());
}

struct RecordCase {
    const char* name;
    bool fn;
    std::uint16_t code;
    std::uint64_t flags;
    const char* shown;
    bool fnMode;
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class HotkeyRecordingTest : public HotkeyTabTest, public ::testing::WithParamInterface<RecordCase> {
};

TEST_P(HotkeyRecordingTest, TheRecordedKeyIsStoredAndUsed)
{
    const RecordCase& c = GetParam();
    // Start from F5, a key the keyboard reports.
    settings.setHotkeyCode(kF5);
    fixture.appState->hotkeyManager().setConfiguration(settings.hotkeyConfiguration());

    model.toggleRecording();
    EXPECT_TRUE(model.isRecordingKey());
    EXPECT_EQ(model.recordButtonText(), QStringLiteral("Taste drücken..."));
    EXPECT_TRUE(fixture.appState->hotkeyManager().isRecording());
    if (c.fn)
        fixture.keyboard.flagsChanged(63, HotkeyManager::fnFlag);
    else
        fixture.keyboard.keyDown(c.code, c.flags);

    EXPECT_FALSE(model.isRecordingKey());
    EXPECT_EQ(model.recordButtonText(), QStringLiteral("Hotkey ändern"));
    EXPECT_FALSE(fixture.appState->hotkeyManager().isRecording());
    EXPECT_EQ(model.hotkeyName(), QString::fromUtf8(c.shown));
    EXPECT_EQ(settings.hotkeyCode(), c.fn ? 63 : c.code);
    EXPECT_EQ(fixture.appState->hotkeyManager().configuration().has_value(), !c.fnMode);
}

INSTANTIATE_TEST_SUITE_P(Keys, HotkeyRecordingTest,
                         ::testing::Values(RecordCase{"Fn", true, 63, 0, "Fn", true},
                                           RecordCase{"F5", false, kF5, 0, "F5", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotkeyTabTest, PressingTheButtonAgainCancelsTheRecording)
{
    model.toggleRecording();
    model.toggleRecording();
    EXPECT_FALSE(model.isRecordingKey());
    EXPECT_FALSE(fixture.appState->hotkeyManager().isRecording());
    fixture.keyboard.keyDown(kF5);
    EXPECT_EQ(settings.hotkeyCode(), 63);
}

TEST_F(HotkeyTabTest, SaysSoWhenTheKeyboardNeverReportsFn)
{
    EXPECT_FALSE(model.fnNotReported().has_value());
    fixture.keyboard.hasFnKey = false;
    ASSERT_TRUE(model.fnNotReported().has_value());
    EXPECT_TRUE(model.fnNotReported()->contains(QStringLiteral("Fn-Taste nicht")));
    settings.setHotkeyCode(kF5);
    fixture.appState->hotkeyManager().setConfiguration(settings.hotkeyConfiguration());
    EXPECT_FALSE(model.fnNotReported().has_value());
}

// ------------------------------------------------------------- Kalibrierung

struct SensitivityCase {
    const char* name;
    bool neural;
    int steps;
    double sensitivity;
    const char* label;
    float threshold;
};

void PrintTo(const SensitivityCase& c, std::ostream* os)
{
    *os << c.name;
}

class CalibrationTabTest : public ::testing::TestWithParam<SensitivityCase> {
};

TEST_P(CalibrationTabTest, TheSliderStoresAndAppliesTheSensitivity)
{
    const SensitivityCase& c = GetParam();
    SettingsFixture fixture(c.neural ? std::make_unique<LoudnessVAD>() : nullptr);
    CalibrationTabModel model(fixture.settings, &fixture.appState->voiceActivityDetector());
    EXPECT_EQ(model.sensitivityLabel(), QStringLiteral("0.50"));
    EXPECT_EQ(CalibrationTabModel::detectorText(*model.detector()),
              c.neural ? QStringLiteral("Silero VAD (Neural)") : QStringLiteral("Energiebasiert (Fallback)"));

    model.setSensitivity(CalibrationTabModel::sensitivityFor(c.steps));
    EXPECT_FLOAT_EQ(fixture.settings.vadSensitivity(), static_cast<float>(c.sensitivity));
    EXPECT_EQ(model.sensitivityLabel(), QString::fromUtf8(c.label));
    EXPECT_FLOAT_EQ(fixture.appState->voiceActivityDetector().speechThreshold(), c.threshold);
    EXPECT_EQ(CalibrationTabModel::stepsFor(model.sensitivity()), c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Detectors, CalibrationTabTest,
    ::testing::Values(SensitivityCase{"NeuralLow", true, 2, 0.1, "0.10", 0.9f},
                      SensitivityCase{"NeuralHigh", true, 18, 0.9, "0.90", 0.1f},
                      SensitivityCase{"EnergyLow", false, 2, 0.1, "0.10", 0.9f * 0.05f},
                      SensitivityCase{"EnergyStep", false, 13, 0.65, "0.65", 0.35f * 0.05f}),
    [](const auto& info) { return std::string(info.param.name); });

// Moving the slider up lets quieter speech through the detector, neural or
// energy, and the silence floor alike: -46 dBFS is lost at the default 0.5
// and heard at 0.9.
class CalibrationQuietSpeechTest : public ::testing::TestWithParam<bool> {
};

TEST_P(CalibrationQuietSpeechTest, RaisingTheSliderHearsQuieterSpeech)
{
    SettingsFixture fixture(GetParam() ? std::make_unique<LevelVAD>() : nullptr);
    fixture.settings.setTextInjectionMethod(TextInjectionMethod::keystroke);
    CalibrationTabModel model(fixture.settings, &fixture.appState->voiceActivityDetector());
    const auto dictateQuietly = [&] {
        fixture.keyboard.flagsChanged(63, KeyFlags::secondaryFn);
        QCoreApplication::processEvents();
        fixture.microphone.speak(16000, 0.005f);
        QCoreApplication::processEvents();
        fixture.keyboard.flagsChanged(63, 0);
        return QTest::qWaitFor([&] { return fixture.appState->recordingState() == RecordingState::idle; }, 5000);
    };

    ASSERT_TRUE(dictateQuietly());
    model.setSensitivity(CalibrationTabModel::sensitivityFor(18));
    ASSERT_TRUE(dictateQuietly());
    // Only the second dictation reached the engine: had the first, the wait
    // for the idle state would have seen it through before the second began.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.recognizer->calls().empty(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.appState->recordingState() == RecordingState::idle; }, 5000));
    EXPECT_EQ(fixture.recognizer->calls().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Detectors, CalibrationQuietSpeechTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Neural" : "Energy"); });

TEST(CalibrationTabWithoutDetectorTest, OnlyStoresTheSensitivity)
{
    MemoryDefaultsDomain defaults;
    AppSettings settings(defaults);
    CalibrationTabModel model(settings, nullptr);
    EXPECT_FALSE(model.detector().has_value());
    model.setSensitivity(0.3);
    EXPECT_EQ(model.sensitivityLabel(), QStringLiteral("0.30"));
}

TEST(CalibrationMicrophoneTest, ListsTheSystemDefaultFirstAndStoresTheChosenDevice)
{
    MemoryDefaultsDomain defaults;
    AppSettings settings(defaults);
    FakeAudioInput microphone;
    microphone.devices = {{QStringLiteral("alsa_input.pci.analog-stereo"), QStringLiteral("Eingebautes Mikrofon")},
                          {QStringLiteral("alsa_input.usb-Headset.mono"), QStringLiteral("USB-Headset")}};
    CalibrationTabModel model(settings, nullptr, &microphone);
    model.refreshMicrophones();
    EXPECT_EQ(model.microphoneNames(), QStringList({"Systemstandard", "Eingebautes Mikrofon", "USB-Headset"}));
    EXPECT_EQ(model.microphoneIndex(), 0);

    model.setMicrophoneIndex(2);
    EXPECT_EQ(settings.microphoneDevice(), QStringLiteral("alsa_input.usb-Headset.mono"));
    EXPECT_EQ(model.microphoneIndex(), 2);

    // Unplugged: the choice stays and says so; the capture falls back by itself.
    microphone.devices.removeLast();
    model.refreshMicrophones();
    EXPECT_EQ(model.microphoneNames().last(), QStringLiteral("alsa_input.usb-Headset.mono (nicht verbunden)"));
    EXPECT_EQ(model.microphoneIndex(), 2);

    model.setMicrophoneIndex(0);
    EXPECT_EQ(settings.microphoneDevice(), QString());
}

// -------------------------------------------------------------- Texteingabe

TEST(TextInjectionTabTest, TheToggleStoresTheMethodAndTheCaptionFollows)
{
    MemoryDefaultsDomain defaults;
    AppSettings settings(defaults);
    TextInjectionTabModel model(settings);
    settings.setTextInjectionMethod(TextInjectionMethod::keystroke);
    EXPECT_TRUE(model.protectClipboard());
    EXPECT_TRUE(model.caption().contains(QStringLiteral("Zwischenablage bleibt unberührt")));

    QSignalSpy changed(&model, &TextInjectionTabModel::changed);
    model.setProtectClipboard(false);
    EXPECT_EQ(settings.textInjectionMethod(), TextInjectionMethod::paste);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.caption().contains(QStringLiteral("(Strg+V)"))) << qPrintable(model.caption());

    model.setProtectClipboard(true);
    EXPECT_EQ(settings.textInjectionMethod(), TextInjectionMethod::keystroke);
}

// ---------------------------------------------------------------- Vokabular

class VocabularyTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        store = CorrectionStore::openAt(folder.filePath(QStringLiteral("corrections.sqlite")));
        ASSERT_TRUE(store);
    }

    QTemporaryDir folder;
    std::unique_ptr<CorrectionStore> store;
};

TEST_F(VocabularyTabTest, AnEmptyVocabularyPreviewsThePromptBuildersSentence)
{
    VocabularyTabModel model(store.get());
    model.refresh();
    EXPECT_TRUE(model.terms().isEmpty());
    EXPECT_EQ(model.promptPreview(), buildPrompt({}));
    EXPECT_FALSE(model.promptPreview().isEmpty());
}

TEST_F(VocabularyTabTest, ATermAddedTwiceStaysOnceAndTheFieldClears)
{
    VocabularyTabModel model(store.get());
    model.setNewTerm(QStringLiteral("  Kubernetes "));
    EXPECT_TRUE(model.canAdd());
    model.add();
    EXPECT_EQ(model.newTerm(), QString());
    model.setNewTerm(QStringLiteral("Kubernetes"));
    model.add();
    EXPECT_EQ(model.newTerm(), QString());
    EXPECT_EQ(model.terms(), QStringList{QStringLiteral("Kubernetes")});
    EXPECT_EQ(model.promptPreview(), buildPrompt({QStringLiteral("Kubernetes")}));

    // Blank input adds nothing and stays in the field.
    model.setNewTerm(QStringLiteral("   "));
    EXPECT_FALSE(model.canAdd());
    model.add();
    EXPECT_EQ(model.newTerm(), QStringLiteral("   "));
    EXPECT_EQ(model.terms().size(), 1);
}

TEST_F(VocabularyTabTest, DeletingATermRemovesEveryRowOfIt)
{
    for (const char* term : {"Docker", "docker", "Grafana"})
        store->addVocabularyTerm(QString::fromUtf8(term));
    VocabularyTabModel model(store.get());
    model.refresh();
    model.remove(QStringLiteral("Docker"));
    EXPECT_EQ(model.terms(), QStringList({"docker", "Grafana"}));
    EXPECT_EQ(store->allVocabularyTerms(), QStringList({"docker", "Grafana"}));
}

TEST_F(VocabularyTabTest, AFolderImportAddsTheScannedTermsWhenTheScanReturns)
{
    store->addVocabularyTerm(QStringLiteral("Grafana"));
    VocabularyTabModel model(store.get(), nullptr, [](const QString&) {
        return QStringList{QStringLiteral("Grafana"), QStringLiteral("Terraform"), QStringLiteral("CI/CD")};
    });
    model.refresh();
    model.importFolder(QStringLiteral("/projekt"));
    EXPECT_TRUE(model.isImporting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isImporting(); }, 5000));
    EXPECT_EQ(model.terms(), QStringList({"Grafana", "Terraform", "CI/CD"}));
}

// Parakeet takes no prompt: while it is the chosen model the tab says that
// the terms do not steer it, and the note goes when a Whisper model is chosen.
TEST_F(VocabularyTabTest, SaysSoWhileTheChosenModelTakesNoPrompt)
{
    MemoryDefaultsDomain defaults;
    AppSettings settings(defaults);
    settings.setWhisperModel(WhisperModel::medium);
    VocabularyTabModel model(store.get(), &settings);
    EXPECT_TRUE(model.modelNote().isEmpty());
    QSignalSpy changed(&model, &VocabularyTabModel::changed);
    settings.setWhisperModel(WhisperModel::parakeetV3Q8_0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.modelNote(), QString::fromUtf8(VocabularyTabModel::noPromptNote));
    EXPECT_TRUE(model.modelNote().contains(QStringLiteral("Gelernte Korrekturen werden weiterhin angewendet")));
    settings.setWhisperModel(WhisperModel::small);
    EXPECT_TRUE(model.modelNote().isEmpty());
    EXPECT_TRUE(VocabularyTabModel(store.get()).modelNote().isEmpty());
}

TEST(VocabularyTabWithoutStoreTest, ShowsEmptyListsAndOnlyClearsTheField)
{
    VocabularyTabModel model(nullptr, nullptr, [](const QString&) { return QStringList{QStringLiteral("Term")}; });
    model.setNewTerm(QStringLiteral("Kubernetes"));
    model.add();
    EXPECT_EQ(model.newTerm(), QString());
    EXPECT_TRUE(model.terms().isEmpty());
    model.importFolder(QStringLiteral("/projekt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isImporting(); }, 5000));
    EXPECT_TRUE(model.terms().isEmpty());
}

// -------------------------------------------------------------- Korrekturen

struct ConfidenceCase {
    double confidence;
    const char* text;
    bool automatic;
};

void PrintTo(const ConfidenceCase& c, std::ostream* os)
{
    *os << c.confidence;
}

class CorrectionRowTest : public ::testing::TestWithParam<ConfidenceCase> {
};

TEST_P(CorrectionRowTest, ShowsConfidenceAndTheAutomaticMarkFrom075)
{
    Correction correction;
    correction.id = 7;
    correction.wrongText = QStringLiteral("Kubanetis");
    correction.correctText = QStringLiteral("Kubernetes");
    correction.frequency = 6;
    correction.confidence = GetParam().confidence;
    const auto row = CorrectionsTabModel::rowFor(correction);
    EXPECT_EQ(row.confidence, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(row.appliedAutomatically, GetParam().automatic);
    EXPECT_EQ(row.usage, QStringLiteral("6x verwendet"));
}

INSTANTIATE_TEST_SUITE_P(Confidences, CorrectionRowTest,
                         ::testing::Values(ConfidenceCase{0.75, "Konfidenz: 75%", true},
                                           ConfidenceCase{0.749, "Konfidenz: 75%", false},
                                           ConfidenceCase{0.756, "Konfidenz: 76%", true},
                                           ConfidenceCase{1.0 / 3.0, "Konfidenz: 33%", false}),
                         [](const auto& info) {
                             return "Permille" + std::to_string(static_cast<int>(info.param.confidence * 1000));
                         });

class CorrectionsTabTest : public VocabularyTabTest {
};

TEST_F(CorrectionsTabTest, NoCorrectionsShowTheEmptyState)
{
    CorrectionsTabModel model(store.get());
    CorrectionsTab tab(model);
    model.load();
    EXPECT_EQ(model.countText(), QStringLiteral("0 Korrekturen"));
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(tab.findChild<QStackedWidget*>()->currentIndex(), 0);

    store->addCorrection(QStringLiteral("Kubanetis"), QStringLiteral("Kubernetes"));
    model.load();
    EXPECT_EQ(model.countText(), QStringLiteral("1 Korrekturen"));
    EXPECT_EQ(tab.findChild<QStackedWidget*>()->currentIndex(), 1);
}

TEST_F(CorrectionsTabTest, TheMarkShowsForRowsAppliedAutomatically)
{
    for (int i = 0; i < 6; ++i)
        store->addCorrection(QStringLiteral("Kubanetis"), QStringLiteral("Kubernetes"));
    store->addCorrection(QStringLiteral("Dogger"), QStringLiteral("Docker"));
    CorrectionsTabModel model(store.get());
    CorrectionsTab tab(model);
    model.load();
    const auto marks = tab.findChildren<QLabel*>(QStringLiteral("automaticMark"));
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.front()->toolTip(), QStringLiteral("Wird automatisch angewendet"));
}

TEST_F(CorrectionsTabTest, APairTheUserTypedIsMarkedAsTheirsAndAppliedAtOnce)
{
    store->addExplicitCorrection(QStringLiteral("Dogger"), QStringLiteral("Docker"));
    CorrectionsTabModel model(store.get());
    CorrectionsTab tab(model);
    model.load();
    ASSERT_EQ(model.rows().size(), 1);
    EXPECT_EQ(model.rows()[0].confidence, QStringLiteral("Von dir vorgegeben"));
    EXPECT_EQ(model.rows()[0].usage, QStringLiteral("1x verwendet"));
    EXPECT_TRUE(model.rows()[0].appliedAutomatically);
    EXPECT_EQ(tab.findChildren<QLabel*>(QStringLiteral("automaticMark")).size(), 1);
}

TEST_F(CorrectionsTabTest, DeletesOneCorrectionOrAll)
{
    store->addCorrection(QStringLiteral("eins"), QStringLiteral("1"));
    store->addCorrection(QStringLiteral("zwei"), QStringLiteral("2"));
    store->addCorrection(QStringLiteral("drei"), QStringLiteral("3"));
    CorrectionsTabModel model(store.get());
    model.load();
    const QString removed = model.rows()[1].wrongText;
    model.remove(1);
    ASSERT_EQ(model.rows().size(), 2);
    for (const auto& row : model.rows())
        EXPECT_NE(row.wrongText, removed);

    model.removeAll();
    EXPECT_TRUE(model.isEmpty());
    EXPECT_TRUE(store->allCorrections()->isEmpty());
}

TEST(CorrectionsTabWithoutStoreTest, ShowsTheEmptyState)
{
    CorrectionsTabModel model(nullptr);
    model.load();
    model.removeAll();
    EXPECT_EQ(model.countText(), QStringLiteral("0 Korrekturen"));
}

} // namespace
