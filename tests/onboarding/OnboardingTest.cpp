// The set-up wizard against the coordinator on fake desktop services, in
// virtual time; the model step against forged models on a loopback server.
#include "ForgedModels.h"
#include "LoopbackHttpServer.h"
#include "TempHome.h"
#include "app/AppStateFakes.h"
#include "core/AppSettings.h"
#include "desktop/HotkeyManager.h"
#include "desktop/PermissionManager.h"
#include "core/MemoryDefaultsDomain.h"
#include "recognition/SpeechEngine.h"
#include "ui/calibration/CalibrationView.h"
#include "ui/common/ModelSelection.h"
#include "ui/common/VocabularyScan.h"
#include "ui/onboarding/HotkeySetupStep.h"
#include "fakes/FakeToggleShortcut.h"
#include "ui/keybinding/KeyBindingPanel.h"
#include "ui/keybinding/ToggleShortcutOffer.h"
#include "ui/keybinding/ToggleShortcutPanel.h"
#include "ui/onboarding/ModelDownloadStep.h"
#include "ui/onboarding/OnboardingController.h"
#include "ui/onboarding/OnboardingFlow.h"
#include "ui/onboarding/PermissionsStep.h"
#include "ui/onboarding/ProgressHeader.h"
#include "ui/onboarding/ReadyStep.h"
#include "ui/onboarding/VocabularyImportStep.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kCodeA = 0;
constexpr std::uint16_t kCodeF5 = 96;
constexpr std::uint16_t kCodeFn = 63;

// The coordinator on fakes, with a real store in a temporary home, and a
// real engine on an empty models folder for the model step.
struct Wizard {
    Wizard()
        : settings(defaults)
        , store(home.path() + QStringLiteral("/corrections.sqlite"))
        , appState(settings,
                   desktop.services(
                       recognizer, [this] { return CorrectionStore::openAt(store); }, [] { return std::uint64_t {0}; }))
        , permissions(desktop.permissions, [] {})
        , engine(std::make_shared<SpeechEngine>(home.path() + QStringLiteral("/Models")))
    {
        engine->ensureModelsDirectory();
    }

    OnboardingFlow::Services services()
    {
        return OnboardingFlow::Services {.appState = appState,
                                         .permissions = permissions,
                                         .timers = desktop.timers,
                                         .engine = engine,
                                         .levels = nullptr};
    }

    // Advances and lets the move finish.
    void advance(OnboardingFlow& flow)
    {
        flow.advance();
        desktop.timers.advance(OnboardingFlow::moveDuration);
    }

    TempHome home;
    MemoryDefaultsDomain defaults;
    AppSettings settings;
    QString store;
    FakeDesktop desktop;
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    AppState appState;
    PermissionManager permissions;
    std::shared_ptr<SpeechEngine> engine;
};

template <typename Step> Step* stepOf(OnboardingFlow& flow)
{
    return qobject_cast<Step*>(flow.currentStepWidget());
}

} // namespace

class HeaderAtStep : public ::testing::TestWithParam<OnboardingStep> { };

TEST_P(HeaderAtStep, ColoursCapsulesAndLabelsByPosition)
{
    Wizard wizard;
    OnboardingFlow flow(wizard.services());
    while (flow.currentStep() != GetParam())
        wizard.advance(flow);

    const ProgressHeader& header = *flow.header();
    for (const OnboardingStep step : OnboardingSteps::allCases) {
        SCOPED_TRACE(OnboardingSteps::label(step).toStdString());
        const QColor capsule = header.capsuleColor(step);
        const bool primary = header.labelColor(step) == flow.palette().color(QPalette::WindowText);
        if (step < GetParam()) {
            EXPECT_EQ(capsule, QColor(0x34, 0xa8, 0x53));
            EXPECT_FALSE(primary);
        } else if (step == GetParam()) {
            EXPECT_EQ(capsule, flow.palette().color(QPalette::Highlight));
            EXPECT_TRUE(primary);
        } else {
            EXPECT_NEAR(capsule.alphaF(), 0.3, 0.001);
            EXPECT_EQ(capsule.rgb(), flow.palette().color(QPalette::PlaceholderText).rgb());
            EXPECT_FALSE(primary);
        }
        EXPECT_EQ(header.label(step)->text(), OnboardingSteps::label(step));
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, HeaderAtStep, ::testing::ValuesIn(OnboardingSteps::allCases),
                         [](const auto& info) { return OnboardingSteps::label(info.param).toStdString(); });

TEST(OnboardingFlow, IsTheEinrichtungWindowAndMovesStrictlyForwardInAQuarterSecond)
{
    Wizard wizard;
    OnboardingFlow flow(wizard.services());
    EXPECT_EQ(flow.windowTitle(), QStringLiteral("Einrichtung"));
    EXPECT_EQ(flow.size(), QSize(600, 480));
    EXPECT_EQ(flow.minimumSize(), flow.maximumSize());
    flow.show();

    std::vector<OnboardingStep> visited {flow.currentStep()};
    while (flow.currentStep() != OnboardingStep::ready) {
        flow.advance();
        EXPECT_TRUE(flow.isMoving());
        EXPECT_GT(flow.currentStepWidget()->x(), 24);
        wizard.desktop.timers.advance(120ms);
        EXPECT_TRUE(flow.isMoving());
        wizard.desktop.timers.advance(130ms);
        EXPECT_FALSE(flow.isMoving());
        EXPECT_EQ(flow.currentStepWidget()->x(), 24);
        visited.push_back(flow.currentStep());
    }
    EXPECT_EQ(visited, std::vector<OnboardingStep>(OnboardingSteps::allCases.begin(), OnboardingSteps::allCases.end()));
    flow.advance();
    EXPECT_EQ(flow.currentStep(), OnboardingStep::ready);
    EXPECT_FALSE(flow.isMoving());
}

TEST(OnboardingFlow, EachStepsButtonMovesOnOneStep)
{
    Wizard wizard;
    OnboardingFlow flow(wizard.services());
    flow.show();
    auto clickAndSettle = [&](QPushButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisibleTo(&flow)) << button->text().toStdString();
        const OnboardingStep before = flow.currentStep();
        button->click();
        QCoreApplication::processEvents();
        wizard.desktop.timers.advance(OnboardingFlow::moveDuration);
        EXPECT_EQ(OnboardingSteps::rawValue(flow.currentStep()), OnboardingSteps::rawValue(before) + 1);
    };
    clickAndSettle(flow.currentStepWidget()->findChild<QPushButton*>());
    clickAndSettle(stepOf<PermissionsStep>(flow)->continueButton());
    wizard.advance(flow); // the model step has its own tests
    clickAndSettle(stepOf<HotkeySetupStep>(flow)->continueButton());
    wizard.advance(flow); // the calibration has its own tests
    clickAndSettle(stepOf<VocabularyImportStep>(flow)->continueButton());
    EXPECT_EQ(flow.currentStep(), OnboardingStep::ready);
    EXPECT_EQ(stepOf<ReadyStep>(flow)->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
        << "no Weiter on the last step";
}

TEST(OnboardingFlow, StartingStoresTheFlagAndClosesTheWindow)
{
    Wizard wizard;
    OnboardingController controller(wizard.services(), nullptr);
    controller.showIfIncomplete();
    ASSERT_NE(controller.window(), nullptr);
    while (controller.window()->currentStep() != OnboardingStep::ready)
        wizard.advance(*controller.window());
    ReadyStep* ready = stepOf<ReadyStep>(*controller.window());
    EXPECT_TRUE(ready->linkRow()->isHidden()) << "no legal documents in this build";

    ready->startButton()->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wizard.settings.isOnboardingComplete());
    EXPECT_TRUE(wizard.appState.isOnboardingComplete());
    EXPECT_EQ(controller.window(), nullptr) << "closed and gone";

    // Complete: opening the panel no longer opens the wizard.
    controller.showIfIncomplete();
    EXPECT_EQ(controller.window(), nullptr);
}

TEST(OnboardingController, ClosingEarlyLeavesTheSetUpIncompleteAndAFreshStartOpensAtTheFirstStep)
{
    Wizard wizard;
    OnboardingController controller(wizard.services(), nullptr);
    controller.show();
    wizard.advance(*controller.window());
    wizard.advance(*controller.window());
    controller.show();
    EXPECT_EQ(controller.window()->currentStep(), OnboardingStep::modelDownload) << "shown where it is";
    controller.showAtFirstStep();
    EXPECT_EQ(controller.window()->currentStep(), OnboardingStep::welcome);

    controller.window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_FALSE(wizard.settings.isOnboardingComplete());
    controller.showIfIncomplete();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.window()->currentStep(), OnboardingStep::welcome);
}

TEST(PermissionsStep, ARevokedPermissionTurnsRedWithinOneRefreshAndTheTimerEndsWithTheStep)
{
    Wizard wizard;
    wizard.desktop.permissions.microphone = true;
    wizard.desktop.permissions.trusted = true;
    wizard.desktop.permissions.inputMonitoring = true;
    OnboardingFlow flow(wizard.services());
    wizard.advance(flow);
    PermissionsStep* step = stepOf<PermissionsStep>(flow);
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->settingsButton()->isHidden());
    for (const Permission permission : Permissions::allCases) {
        EXPECT_EQ(step->statusSymbol(permission)->accessibleName(), QStringLiteral("erteilt"));
        EXPECT_TRUE(step->grantButton(permission)->isHidden());
    }
    EXPECT_TRUE(step->isRefreshing());

    wizard.desktop.permissions.microphone = false;
    EXPECT_EQ(step->statusSymbol(Permission::microphone)->accessibleName(), QStringLiteral("erteilt"));
    wizard.desktop.timers.advance(PermissionsStep::refreshInterval);
    EXPECT_EQ(step->statusSymbol(Permission::microphone)->accessibleName(), QStringLiteral("fehlt"));
    EXPECT_FALSE(step->grantButton(Permission::microphone)->isHidden());
    EXPECT_FALSE(step->settingsButton()->isHidden());

    // "Erteilen" for an input permission explains what X11 needs.
    step->grantButton(Permission::microphone)->click();
    EXPECT_EQ(wizard.desktop.permissions.settingsOpened, 0);
    wizard.desktop.permissions.trusted = false;
    wizard.desktop.timers.advance(2000ms);
    step->grantButton(Permission::accessibility)->click();
    EXPECT_EQ(wizard.desktop.permissions.accessibilityPrompts, 2) << "one at start-up, one here";
    EXPECT_EQ(wizard.desktop.permissions.settingsOpened, 1);

    const int timersWithStep = wizard.desktop.timers.activeTimers();
    wizard.advance(flow);
    EXPECT_EQ(wizard.desktop.timers.activeTimers(), timersWithStep - 1);
}

// A desktop whose consent dialog has a trap (GNOME's share button stays
// disabled until a switch is on) has it explained beside the typing row.
TEST(PermissionsStep, TheDesktopsConsentHintStandsBesideTheTypingPermission)
{
    for (const QString& hint : {QString(), QStringLiteral("Schalte erst den Schalter ein.")}) {
        Wizard wizard;
        wizard.desktop.permissions.hint = hint;
        OnboardingFlow flow(wizard.services());
        wizard.advance(flow);
        PermissionsStep* step = stepOf<PermissionsStep>(flow);
        ASSERT_NE(step, nullptr);
        QStringList reasons;
        for (const QLabel* label : step->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Wird benötigt")))
                reasons << label->text();
        ASSERT_EQ(reasons.size(), 3);
        EXPECT_EQ(reasons.filter(QStringLiteral("in dein aktives Fenster zu tippen.")),
                  QStringList{Permissions::reasonText(Permission::accessibility)
                              + (hint.isEmpty() ? QString() : QLatin1Char(' ') + hint)});
    }
}

TEST(HotkeySetupStep, RecordingAStoresTheCodeShowsItAndFnReturnsToFnMode)
{
    Wizard wizard;
    HotkeySetupStep step(wizard.appState, [] {});
    EXPECT_EQ(step.keyName(), QStringLiteral("Fn"));
    EXPECT_TRUE(step.fnHint()->isHidden());
    EXPECT_EQ(step.recordButton()->text(), QStringLiteral("Taste ändern"));
    EXPECT_TRUE(step.confirmation()->isHidden());

    step.recordButton()->click();
    EXPECT_EQ(step.recordButton()->text(), QStringLiteral("Taste drücken..."));
    EXPECT_TRUE(step.keyBox()->styleSheet().contains(QStringLiteral("2px solid")));
    EXPECT_TRUE(wizard.desktop.keyboard.keyDown(kCodeA, 0)) << "the recorded key is consumed";
    EXPECT_EQ(wizard.settings.hotkeyCode(), kCodeA);
    EXPECT_EQ(wizard.settings.hotkeyModifiers(), 0u);
    EXPECT_EQ(wizard.appState.hotkeyManager().configuration(), (HotkeyConfiguration {kCodeA, 0}));
    EXPECT_EQ(step.keyBox()->text(), QStringLiteral("A"));
    EXPECT_FALSE(step.confirmation()->isHidden());
    EXPECT_TRUE(step.confirmation()->text().endsWith(QStringLiteral("Hotkey gesetzt!")));
    EXPECT_EQ(step.recordButton()->text(), QStringLiteral("Taste ändern"));

    step.recordButton()->click();
    wizard.desktop.keyboard.flagsChanged(kCodeFn, HotkeyManager::fnFlag);
    EXPECT_EQ(wizard.settings.hotkeyCode(), kCodeFn);
    EXPECT_EQ(wizard.settings.hotkeyModifiers(), 0u);
    EXPECT_FALSE(wizard.appState.hotkeyManager().configuration().has_value()) << "Fn mode";
    EXPECT_EQ(step.keyBox()->text(), QStringLiteral("Fn"));
}

// The lines of a desktop that binds the key itself, by the key's code.
class CodeGuide final : public KeyBindingGuide {
public:
    Guide guide(std::optional<HotkeyConfiguration> key) const override
    {
        if (!key)
            return {.explanation = QStringLiteral("Wähle eine gewöhnliche Taste."), .lines = {}};
        return {.explanation = QStringLiteral("Füge ein:"), .lines = QStringLiteral("bind %1\n").arg(key->keyCode)};
    }
};

TEST(HotkeySetupStep, ADesktopThatBindsTheKeyGetsItsLinesToCopy)
{
    Wizard wizard;
    CodeGuide guide;
    HotkeySetupStep step(wizard.appState, [] {}, nullptr, &guide);
    ASSERT_TRUE(step.keyBinding());
    EXPECT_TRUE(step.keyBinding()->copyButton()->isHidden()) << "Fn cannot be bound";

    step.recordButton()->click();
    wizard.desktop.keyboard.keyDown(kCodeA, 0);
    EXPECT_EQ(step.keyBinding()->lines()->toPlainText(), QStringLiteral("bind %1\n").arg(kCodeA));
    EXPECT_FALSE(step.keyBinding()->copyButton()->isHidden());
    step.keyBinding()->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bind %1\n").arg(kCodeA));

    HotkeySetupStep plain(wizard.appState, [] {});
    EXPECT_EQ(plain.keyBinding(), nullptr);
}

TEST(HotkeySetupStep, WithoutReleasesTheDesktopsToggleShortcutIsOfferedCreatedOnAskingAndFollowsTheKey)
{
    Wizard wizard;
    FakeToggleShortcut shortcut;
    shortcut.hold = true;
    ToggleShortcutOffer offer(shortcut, [&] { return wizard.settings.hotkeyConfiguration(); });
    QObject::connect(&wizard.appState, &AppState::hotkeyChanged, &offer, &ToggleShortcutOffer::keyChanged);
    HotkeySetupStep step(
        wizard.appState, [] {}, nullptr, nullptr, &offer);
    ToggleShortcutPanel* panel = step.toggleShortcut();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isHidden()) << "the desktop has not said it reports no releases";

    shortcut.setNeeded(true);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(panel->actionButton()->isEnabled()) << "no desktop binds the Fn key";
    step.recordButton()->click();
    wizard.desktop.keyboard.keyDown(kCodeF5, 0);
    EXPECT_TRUE(shortcut.binds.empty()) << "nothing is created before the user asks";
    EXPECT_EQ(panel->actionButton()->text(), QStringLiteral("Tastenkürzel für F5 anlegen"));
    EXPECT_EQ(panel->status()->text(), QString());

    panel->actionButton()->click();
    EXPECT_FALSE(panel->actionButton()->isEnabled()) << "while GNOME's settings are written";
    shortcut.finish();
    ASSERT_EQ(shortcut.binds.size(), 1u);
    EXPECT_EQ(shortcut.binds.back(), (HotkeyConfiguration{kCodeF5, 0}));
    EXPECT_EQ(panel->status()->text(),
              QStringLiteral("Angelegt: F5 startet ein Diktat, ein zweiter Druck beendet es."));
    EXPECT_EQ(panel->actionButton()->text(), QStringLiteral("Tastenkürzel entfernen"));

    // Another key: the shortcut moves along without asking again.
    step.recordButton()->click();
    wizard.desktop.keyboard.keyDown(kCodeA, 0);
    shortcut.finish();
    ASSERT_EQ(shortcut.binds.size(), 2u);
    EXPECT_EQ(shortcut.binds.back(), (HotkeyConfiguration{kCodeA, 0}));

    panel->actionButton()->click();
    shortcut.finish();
    EXPECT_EQ(shortcut.removes, 1);
    EXPECT_FALSE(shortcut.exists());
    EXPECT_EQ(panel->actionButton()->text(), QStringLiteral("Tastenkürzel für A anlegen"));

    // A failure is shown as it is and not tried again by itself.
    shortcut.failure = QStringLiteral("GNOME kann diese Taste nicht als Tastenkürzel belegen.");
    panel->actionButton()->click();
    shortcut.finish();
    EXPECT_EQ(panel->status()->text(), shortcut.failure);
    EXPECT_TRUE(panel->status()->styleSheet().contains(QStringLiteral("color")));
    EXPECT_EQ(shortcut.binds.size(), 3u);
}

TEST(HotkeySetupStep, CancellingEndsTheRecording)
{
    Wizard wizard;
    HotkeySetupStep step(wizard.appState, [] {});
    step.recordButton()->click();
    step.recordButton()->click();
    EXPECT_FALSE(wizard.appState.hotkeyManager().isRecording());
    EXPECT_FALSE(wizard.desktop.keyboard.keyDown(kCodeA, 0));
    EXPECT_EQ(wizard.settings.hotkeyCode(), kCodeFn);
    EXPECT_TRUE(step.confirmation()->isHidden());
}

TEST(HotkeySetupStep, AKeyboardWithoutFnIsToldSoAndLeavesWithAWorkingKey)
{
    Wizard wizard;
    wizard.desktop.keyboard.hasFnKey = false;
    HotkeySetupStep step(wizard.appState, [] {});
    EXPECT_TRUE(step.keyBox()->isHidden());
    EXPECT_FALSE(step.fnHint()->isHidden());
    EXPECT_TRUE(step.fnHint()->text().contains(QStringLiteral("meldet die Fn-Taste nicht")));

    step.recordButton()->click();
    wizard.desktop.keyboard.keyDown(kCodeF5, 0);
    EXPECT_TRUE(step.fnHint()->isHidden());
    EXPECT_FALSE(step.keyBox()->isHidden());
    EXPECT_EQ(step.keyBox()->text(), QStringLiteral("F5"));
    EXPECT_FALSE(wizard.appState.isHotkeyUnusable());
}

TEST(HotkeySetupStep, AKeyRecordedFromTheTrayShowsWithoutConfirmation)
{
    Wizard wizard;
    HotkeySetupStep step(wizard.appState, [] {});
    wizard.appState.recordHotkey();
    wizard.desktop.keyboard.keyDown(kCodeF5, 0);
    EXPECT_EQ(step.keyBox()->text(), QStringLiteral("F5"));
    EXPECT_TRUE(step.confirmation()->isHidden());
}

TEST(HotkeySetupStep, UsesTheOnboardingKeyNames)
{
    Wizard wizard;
    HotkeySetupStep step(wizard.appState, [] {});
    for (const auto& [code, name] : {std::pair {49, "Leertaste"}, std::pair {53, "Esc"}, std::pair {36, "Taste 36"},
                                     std::pair {18, "Taste 18"}, std::pair {111, "F12"}}) {
        wizard.settings.setHotkeyCode(static_cast<std::uint16_t>(code));
        EXPECT_EQ(step.keyName(), QString::fromUtf8(name)) << code;
    }
}

TEST(VocabularyImportStep, AddsTrimmedTermsOnceAndCountsThem)
{
    Wizard wizard;
    VocabularyImportStep step(wizard.appState.correctionStore(), [] {});
    EXPECT_EQ(step.captionLabel()->text(),
              QStringLiteral("Standard-Vokabular (73 IT/DevOps-Begriffe) bereits geladen."));
    EXPECT_TRUE(step.termList()->isHidden());
    EXPECT_FALSE(step.addButton()->isEnabled());

    step.termField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(step.addButton()->isEnabled());
    step.termField()->setText(QStringLiteral("  Talvinko  "));
    EXPECT_TRUE(step.addButton()->isEnabled());
    step.addButton()->click();
    EXPECT_EQ(step.terms(), QStringList {QStringLiteral("Talvinko")});
    EXPECT_TRUE(step.termField()->text().isEmpty());
    EXPECT_EQ(step.captionLabel()->text(), QStringLiteral("1 zusätzlicher Begriff"));
    step.termField()->setText(QStringLiteral("Kubernetes"));
    step.addButton()->click();
    EXPECT_EQ(step.captionLabel()->text(), QStringLiteral("2 zusätzliche Begriffe"));
    step.removeTerm(QStringLiteral("Kubernetes"));

    step.termField()->setText(QStringLiteral("Talvinko "));
    QTest::keyClick(step.termField(), Qt::Key_Return);
    EXPECT_EQ(step.terms(), QStringList {QStringLiteral("Talvinko")});
    EXPECT_EQ(step.termField()->text(), QStringLiteral("Talvinko ")) << "the field keeps a duplicate";

    step.removeTerm(QStringLiteral("Talvinko"));
    EXPECT_TRUE(step.terms().isEmpty());
}

TEST(VocabularyImportStep, AScanAddsOnlyNewTermsAfterTheExistingOnesAndWeiterStoresThem)
{
    Wizard wizard;
    QTemporaryDir folder;
    QFile notes(folder.filePath(QStringLiteral("notes.md")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("Wir nutzen Grafana und Prometheus mit Talvinko, dazu QuickSight und Grafana.\n");
    notes.close();
    int continued = 0;
    VocabularyImportStep step(wizard.appState.correctionStore(), [&] { ++continued; });
    step.termField()->setText(QStringLiteral("Talvinko"));
    step.addTerm();

    QSignalSpy done(&step.scan(), &VocabularyScan::finished);
    step.setChooseFolder([&](QWidget*) { return folder.path(); });
    step.scanButton()->click();
    ASSERT_TRUE(done.wait(10000));
    const QStringList scanned = done.first().first().toStringList();
    ASSERT_TRUE(scanned.contains(QStringLiteral("Talvinko"))) << scanned.join(u',').toStdString();
    EXPECT_EQ(step.terms().first(), QStringLiteral("Talvinko"));
    EXPECT_EQ(step.terms().count(QStringLiteral("Talvinko")), 1);
    for (const QString& term : scanned)
        EXPECT_TRUE(step.terms().contains(term)) << term.toStdString();
    EXPECT_EQ(step.terms().size(), scanned.size());

    const QStringList added = step.terms();
    step.continueButton()->click();
    EXPECT_EQ(continued, 1);
    const QStringList stored = wizard.appState.correctionStore()->allVocabularyTerms().value();
    for (const QString& term : added)
        EXPECT_TRUE(stored.contains(term)) << term.toStdString();
}

// The model step with forged models served from 127.0.0.1.
class ModelStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile forged(ForgedModels::greeting());
        ASSERT_TRUE(forged.open(QIODevice::ReadOnly));
        model = forged.readAll();
        server.setResponse({.body = model});
    }

    std::unique_ptr<ModelDownloadStep> makeStep()
    {
        auto step = std::make_unique<ModelDownloadStep>(wizard.settings, wizard.engine, wizard.desktop.timers,
                                                        [this] { ++continued; });
        ModelDownloader& downloader = step->selection().downloader();
        downloader.setRepository(server.url());
        ModelChecksums checksums;
        for (const WhisperModel each : {WhisperModel::medium, WhisperModel::largeTurbo})
            checksums[each] = {QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex(), std::nullopt};
        downloader.setChecksums(checksums);
        step->selection().setBuiltinTiny(true);
        return step;
    }

    bool waitForReadyOrError(ModelDownloadStep& step)
    {
        return QTest::qWaitFor([&] { return step.isModelReady() || step.downloadError().has_value(); }, 20000);
    }

    Wizard wizard;
    LoopbackHttpServer server;
    QByteArray model;
    int continued = 0;
};

TEST_F(ModelStep, MediumIsDownloadedWithProgressAndNoButtonThenLoaded)
{
    auto step = makeStep();
    EXPECT_EQ(step->selectedModel(), WhisperModel::medium);
    EXPECT_FALSE(step->isModelReady());
    EXPECT_TRUE(step->statusLabel(WhisperModel::medium)->text().endsWith(QStringLiteral("Nicht heruntergeladen")));
    EXPECT_EQ(step->statusLabel(WhisperModel::tiny)->text(), QStringLiteral("Integriert"));
    EXPECT_FALSE(step->actionButton()->isHidden());
    EXPECT_TRUE(step->continueButton()->isHidden());

    step->actionButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return step->selection().isDownloading(); }, 5000));
    EXPECT_TRUE(step->actionButton()->isHidden());
    EXPECT_TRUE(step->continueButton()->isHidden());
    EXPECT_FALSE(step->progressBar()->isHidden());
    EXPECT_FALSE(step->cancelButton()->isHidden());
    EXPECT_TRUE(step->progressLabel()->text().startsWith(QStringLiteral("Download... ")));

    ASSERT_TRUE(waitForReadyOrError(*step)) << "neither ready nor failed";
    ASSERT_TRUE(step->isModelReady()) << step->downloadError().value_or(QString()).toStdString();
    EXPECT_FALSE(step->readyLabel()->isHidden());
    EXPECT_FALSE(step->continueButton()->isHidden());
    EXPECT_TRUE(step->actionButton()->isHidden());
    EXPECT_EQ(wizard.settings.whisperModel(), WhisperModel::medium);
    EXPECT_EQ(wizard.engine->currentModel(), WhisperModel::medium);
    EXPECT_TRUE(step->statusLabel(WhisperModel::medium)->text().endsWith(QStringLiteral("Verfügbar")));
    EXPECT_EQ(server.requestedPaths().size(), 1);
    step->continueButton()->click();
    EXPECT_EQ(continued, 1);
}

TEST_F(ModelStep, MediumOnDiskIsAvailableAndReadyAtOnce)
{
    ForgedModels::install(ForgedModels::greeting(), wizard.engine->modelPath(WhisperModel::medium));
    auto step = makeStep();
    EXPECT_TRUE(step->statusLabel(WhisperModel::medium)->text().endsWith(QStringLiteral("Verfügbar")));
    EXPECT_TRUE(step->isModelReady());
    EXPECT_FALSE(step->continueButton()->isHidden());
    EXPECT_TRUE(step->actionButton()->isHidden());
}

TEST_F(ModelStep, PreselectsTheModelRecommendedForThisComputer)
{
    auto step = makeStep();
    EXPECT_EQ(step->selectedModel(), WhisperModel::medium);
    EXPECT_TRUE(step->badgeLabel(WhisperModel::medium)->isHidden());
    step->selection().setExpectedSeconds(
        {{WhisperModel::tiny, 0.4}, {WhisperModel::base, 1.24}, {WhisperModel::small, 3.1}, {WhisperModel::medium, 11.0}});
    EXPECT_EQ(step->selectedModel(), WhisperModel::base);
    EXPECT_FALSE(step->badgeLabel(WhisperModel::base)->isHidden());
    EXPECT_EQ(step->badgeLabel(WhisperModel::base)->text(), QStringLiteral("Empfohlen für diesen Computer"));
    EXPECT_TRUE(step->badgeLabel(WhisperModel::medium)->isHidden());
    EXPECT_TRUE(step->statusLabel(WhisperModel::base)->text().endsWith(QStringLiteral("Nicht heruntergeladen · ≈ 1,2 s")))
        << step->statusLabel(WhisperModel::base)->text().toStdString();
    EXPECT_TRUE(step->statusLabel(WhisperModel::medium)->text().endsWith(QStringLiteral("≈ 11 s")));
    EXPECT_EQ(step->recommendationLabel()->text(),
              QStringLiteral("Empfohlen für diesen Computer: Base (142 MB) – etwa 1,2 s Warten nach 5 s Sprechen"));
    EXPECT_FALSE(step->recommendationLabel()->isHidden());

    // A recommendation far down the list comes into view.
    step->resize(600, 420);
    step->show();
    step->selection().setExpectedSeconds({{WhisperModel::tiny, 0.4}, {WhisperModel::parakeetV3Q8_0, 1.0}});
    QApplication::processEvents();
    EXPECT_EQ(step->selectedModel(), WhisperModel::parakeetV3Q8_0);
    const QWidget* row = step->badgeLabel(WhisperModel::parakeetV3Q8_0)->parentWidget();
    const QRect inView(row->mapTo(step->rowsArea()->viewport(), QPoint()), row->size());
    EXPECT_TRUE(step->rowsArea()->viewport()->rect().contains(inView));
    step->hide();

    // A choice of the user's own is not overridden by a later measurement.
    step->select(WhisperModel::small);
    step->selection().setExpectedSeconds({{WhisperModel::tiny, 0.4}, {WhisperModel::base, 1.0}});
    EXPECT_EQ(step->selectedModel(), WhisperModel::small);
}

TEST_F(ModelStep, AModelFileOfTheUsersOwnMakesTheModelReadyWithoutANetwork)
{
    QTemporaryDir usb;
    const QString file = usb.filePath(QStringLiteral("ggml-base.bin"));
    ForgedModels::install(ForgedModels::greeting(), file);
    auto step = makeStep();
    step->selection().downloader().setChecksums(
        {{WhisperModel::base, {QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex(), std::nullopt}}});
    EXPECT_FALSE(step->fileButton()->isHidden());
    step->chooseFile(file);
    ASSERT_TRUE(waitForReadyOrError(*step));
    ASSERT_TRUE(step->isModelReady()) << step->downloadError().value_or(QString()).toStdString();
    EXPECT_EQ(step->selectedModel(), WhisperModel::base);
    EXPECT_EQ(wizard.settings.whisperModel(), WhisperModel::base);
    EXPECT_EQ(wizard.engine->currentModel(), WhisperModel::base);
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    EXPECT_FALSE(step->continueButton()->isHidden());
    EXPECT_TRUE(step->fileButton()->isHidden());
}

TEST_F(ModelStep, TinyNeverDownloads)
{
    ForgedModels::install(ForgedModels::greeting(), wizard.engine->modelPath(WhisperModel::tiny));
    auto step = makeStep();
    step->select(WhisperModel::tiny);
    step->actionButton()->click();
    ASSERT_TRUE(waitForReadyOrError(*step));
    EXPECT_TRUE(step->isModelReady());
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    EXPECT_EQ(wizard.engine->currentModel(), WhisperModel::tiny);
}

TEST_F(ModelStep, AFailedDownloadShowsTheErrorInRedAndOffersTheButtonAgain)
{
    server.setResponse({.status = 404, .reason = "Not Found", .body = "nope"});
    auto step = makeStep();
    step->actionButton()->click();
    ASSERT_TRUE(waitForReadyOrError(*step));
    EXPECT_FALSE(step->isModelReady());
    EXPECT_FALSE(step->errorLabel()->isHidden());
    EXPECT_FALSE(step->actionButton()->isHidden()) << "retry";
    EXPECT_TRUE(step->continueButton()->isHidden());

    server.setResponse({.body = model});
    step->actionButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return step->isModelReady(); }, 20000))
        << step->downloadError().value_or(QString()).toStdString();
    EXPECT_TRUE(step->errorLabel()->isHidden());
}

TEST_F(ModelStep, CancellingTheDownloadReturnsToTheChoice)
{
    server.setResponse({.body = model, .ending = LoopbackHttpServer::Ending::stallHalfway});
    auto step = makeStep();
    step->actionButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return step->selection().progress() > 0.0; }, 5000));
    step->cancelButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !step->selection().isDownloading(); }, 5000));
    EXPECT_FALSE(step->actionButton()->isHidden());
    EXPECT_TRUE(step->errorLabel()->isHidden());
    EXPECT_FALSE(step->isModelReady());
}
