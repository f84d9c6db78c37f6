#include "AppStateFakes.h"
#include "ManualTimerSource.h"
#include "core/AppSettings.h"
#include "app/AppState.h"
#include "app/DictationReplay.h"
#include "app/VoiceActivityDelegateBridge.h"
#include "desktop/DesktopFakes.h"
#include "desktop/HotkeyManager.h"
#include "learning/CorrectionDetector.h"
#include "learning/CorrectionStore.h"
#include "learning/DefaultVocabulary.h"
#include "learning/DictationHistory.h"
#include "learning/SqliteDatabase.h"
#include "os/KeyEvent.h"
#include "core/MemoryDefaultsDomain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>

// Readable failure output for texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace std::chrono_literals;

namespace {

// Collects what the coordinator writes to its log.
class LogCapture {
public:
    LogCapture()
    {
        std::lock_guard lock(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        std::lock_guard lock(mutex());
        current() = nullptr;
    }
    QStringList lines() const
    {
        std::lock_guard lock(mutex());
        return m_lines;
    }
    QStringList linesContaining(const QString& part) const { return lines().filter(part, Qt::CaseInsensitive); }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        std::lock_guard lock(mutex());
        if (current() && context.category && QByteArray(context.category) == "com.talvinko.app.AppState")
            current()->m_lines.append(message);
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

const RunningApplication editor{0x100, 42, QStringLiteral("kwrite")};
const RunningApplication browser{0x200, 43, QStringLiteral("firefox")};
const RunningApplication ourWindow{0x300, 44, QStringLiteral("talvinko")};

constexpr std::uint16_t returnKey = 36;
constexpr std::uint16_t pasteKey = 9;

class AppStateTest : public ::testing::Test, protected FakeDesktop {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        recognizer->present = {WhisperModel::medium};
        workspace.front = editor;
        // Typed text shows in the posted events; the paste has a test of its own.
        defaults.setObject(QStringLiteral("textInjectionMethod"), QStringLiteral("keystroke"));
        // No Return unless a test asks for it.
        defaults.setObject(QStringLiteral("autoSendReturn"), false);
    }

    // Builds the coordinator, which runs the whole start-up, and lets its
    // model load end.
    void create(bool withDatabase = true, std::unique_ptr<NeuralVAD> neural = nullptr)
    {
        build(withDatabase, std::move(neural));
        ASSERT_TRUE(pumpUntil([&] { return !appState->isModelLoading(); }));
    }
    // Builds the coordinator; its model load may still run.
    void build(bool withDatabase = true, std::unique_ptr<NeuralVAD> neural = nullptr)
    {
        settings = std::make_unique<AppSettings>(defaults);
        const QString path = m_dir.filePath(QStringLiteral("corrections.sqlite"));
        appState = std::make_unique<AppState>(
            *settings,
            services(
                recognizer,
                [withDatabase, path]() -> std::unique_ptr<CorrectionStore> {
                    return withDatabase ? CorrectionStore::openAt(path) : nullptr;
                },
                [this] { return heldFlags; }, std::move(neural)));
        appState->setRecordingOverlay(&overlay);
        appState->setCursorBadge(&badge);
        appState->setNoModelAlert(&alert);
        appState->setOpenSettingsAction([this] { ++settingsOpened; });
    }

    void TearDown() override
    {
        // Loads and recognitions still waiting would outlive the fake recogniser.
        recognizer->releaseLoads();
        for (std::size_t i = 0; i < 16; ++i)
            recognizer->release(i);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // Runs posted tasks until `done` holds (recognitions run on other threads).
    bool pumpUntil(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return true;
    }
    void drain()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    void pressFn()
    {
        keyboard.flagsChanged(63, KeyFlags::secondaryFn);
        drain();
    }
    void releaseFn(std::uint64_t flags = 0)
    {
        heldFlags = flags;
        keyboard.flagsChanged(63, flags);
        drain();
        heldFlags = 0;
    }
    // A whole dictation of `samples` samples of speech through the hotkey and
    // the microphone, up to the injection.
    void dictate(std::size_t samples, std::uint64_t flagsAtRelease = 0, float amplitude = 0.3f)
    {
        pressFn();
        microphone.speak(samples, amplitude);
        drain();
        releaseFn(flagsAtRelease);
    }
    // The texts typed before each Return.
    QStringList typedTexts() const
    {
        QStringList texts;
        QString current;
        for (const PostedEvent& e : poster.events) {
            if (e.keyCode == 0 && e.keyDown)
                current += e.text;
            if (e.keyCode == returnKey && e.keyDown)
                texts.append(std::exchange(current, QString()));
        }
        return texts;
    }
    int returns() const
    {
        return int(std::count_if(poster.events.begin(), poster.events.end(),
                                 [](const PostedEvent& e) { return e.keyCode == returnKey && e.keyDown; }));
    }
    QString typed() const
    {
        QString text;
        for (const PostedEvent& e : poster.events)
            if (e.keyCode == 0 && e.keyDown)
                text += e.text;
        return text;
    }

    QTemporaryDir m_dir;
    MemoryDefaultsDomain defaults;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    RecordingView overlay;
    RecordingView badge;
    ScriptedAlert alert;
    int settingsOpened = 0;
    std::uint64_t heldFlags = 0;
    std::unique_ptr<AppState> appState;
};

// --- the cycle -------------------------------------------------------------

TEST_F(AppStateTest, DictationTypesTheTextIntoTheCapturedApplication)
{
    create();
    recognizer->answers = {QStringLiteral("Hallo Welt")};
    recognizer->held = {0}; // so that the processing state can be seen before it ends
    pressFn();
    EXPECT_EQ(appState->recordingState(), RecordingState::recording);
    EXPECT_TRUE(microphone.isOpen());
    EXPECT_EQ(speaker.chimes(), 1);
    EXPECT_EQ(overlay.calls, std::vector<std::string>{"show"});
    EXPECT_EQ(badge.calls, std::vector<std::string>{"show"});

    workspace.front = browser; // the user looked elsewhere while speaking
    microphone.speak(16000 * 2);
    drain();
    ASSERT_FALSE(overlay.levels.empty());
    EXPECT_DOUBLE_EQ(overlay.levels.back(), 1.0); // min(5 x 0.3, 1)

    releaseFn();
    EXPECT_FALSE(microphone.isOpen());
    EXPECT_EQ(speaker.chimes(), 2);
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::processing; }));
    EXPECT_EQ(badge.calls, (std::vector<std::string>{"show", "showProcessing"}));

    recognizer->release(0);
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::idle; }));
    timers.advance(80ms); // activation wait
    EXPECT_EQ(workspace.activated, std::vector<RunningApplication>{editor});
    EXPECT_EQ(typed(), QStringLiteral("Hallo Welt"));
    EXPECT_EQ(appState->lastTranscription(), QStringLiteral("Hallo Welt"));
    EXPECT_EQ(returns(), 0);
    EXPECT_TRUE(appState->correctionDetector().isMonitoring());
    EXPECT_EQ(overlay.calls.back(), "hide");
    EXPECT_EQ(appState->processingPulse(), 1.0);
}

TEST_F(AppStateTest, PressesDuringRecordingOrProcessingAreIgnored)
{
    create();
    recognizer->held = {0};
    pressFn();
    appState->startRecording(); // a second press while recording
    drain();
    EXPECT_EQ(appState->recordingState(), RecordingState::recording);
    EXPECT_EQ(microphone.starts, 1);

    microphone.speak(16000);
    releaseFn();
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::processing; }));
    pressFn();
    releaseFn();
    EXPECT_EQ(appState->recordingState(), RecordingState::processing);
    EXPECT_EQ(microphone.starts, 1);
    EXPECT_EQ(speaker.chimes(), 2);

    recognizer->release(0);
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::idle; }));
    EXPECT_EQ(recognizer->calls().size(), 1u);
}

TEST_F(AppStateTest, PressWithoutModelShowsTheAlertAndRecordsNothing)
{
    recognizer->present.clear();
    create();
    alert.openSettings = true;
    pressFn();
    EXPECT_EQ(alert.shown, 1);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(appState->recordingState(), RecordingState::idle);
    EXPECT_EQ(microphone.starts, 0);
    releaseFn();
    EXPECT_EQ(microphone.stops, 0);
    EXPECT_EQ(speaker.chimes(), 0);

    alert.openSettings = false;
    pressFn();
    EXPECT_EQ(alert.shown, 2);
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(AppStateTest, ModelThatAppearsLoadsAtTheNextPressWhileTheUserSpeaks)
{
    recognizer->present.clear();
    create();
    pressFn();
    releaseFn();
    EXPECT_EQ(alert.shown, 1);
    EXPECT_EQ(recognizer->loadAttempts.size(), 1u); // no file: no second attempt

    recognizer->present = {WhisperModel::tiny}; // copied into the folder meanwhile
    recognizer->holdLoads = true;
    LogCapture log;
    pressFn();
    EXPECT_EQ(alert.shown, 1);
    EXPECT_EQ(appState->recordingState(), RecordingState::recording);
    EXPECT_TRUE(appState->isModelLoading());
    microphone.speak(8000);
    drain();
    releaseFn();
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::processing; }));
    drain();
    EXPECT_TRUE(recognizer->calls().empty());

    recognizer->releaseLoads();
    ASSERT_TRUE(pumpUntil([&] { return recognizer->calls().size() == 1; }));
    EXPECT_EQ(recognizer->loaded, WhisperModel::tiny);
    EXPECT_EQ(settings->whisperModel(), WhisperModel::tiny);
    EXPECT_EQ(log.linesContaining(QStringLiteral("Fallback to model")),
              QStringList{QStringLiteral("[Talvinko] Fallback to model: ggml-tiny.bin")});
}

// --- the model load ---------------------------------------------------------

// The start-up hands the load to another thread and goes on to its end; the
// event loop runs while the model loads.
TEST_F(AppStateTest, StartUpLoadsTheModelOffTheMainThread)
{
    recognizer->holdLoads = true;
    LogCapture log;
    build();
    ASSERT_TRUE(pumpUntil([&] { return recognizer->loadsStarted() == 1; }));
    EXPECT_NE(recognizer->loadThread(), QThread::currentThread());
    EXPECT_TRUE(appState->isModelLoading());
    EXPECT_EQ(log.lines().constLast(),
              QStringLiteral("[Talvinko] Hotkey listener started: true (keyCode: 63, config: Fn-mode)"));
    bool posted = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);
    drain();
    EXPECT_TRUE(posted);

    int changes = 0;
    QObject::connect(appState.get(), &AppState::isModelLoadingChanged, [&] { ++changes; });
    recognizer->releaseLoads();
    ASSERT_TRUE(pumpUntil([&] { return !appState->isModelLoading(); }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(recognizer->loaded, WhisperModel::medium);
    EXPECT_EQ(log.lines().constLast(), QStringLiteral("[Talvinko] Loaded model: ggml-medium.bin"));
}

// A press while the model loads records as usual; the dictation then waits
// in the processing look until the model is there, and is typed.
TEST_F(AppStateTest, DictationDuringTheLoadWaitsForTheModel)
{
    workspace.front = std::nullopt;
    recognizer->holdLoads = true;
    build();
    recognizer->answers = {QStringLiteral("nach dem Laden")};
    pressFn();
    EXPECT_EQ(appState->recordingState(), RecordingState::recording);
    EXPECT_TRUE(microphone.isOpen());
    EXPECT_TRUE(appState->isModelLoading());
    microphone.speak(512 * 63); // 2 s in whole windows
    drain();
    releaseFn();
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::processing; }));
    EXPECT_EQ(badge.calls, (std::vector<std::string>{"show", "showProcessing"}));
    drain();
    EXPECT_TRUE(recognizer->calls().empty());
    EXPECT_TRUE(appState->isModelLoading());

    recognizer->releaseLoads();
    ASSERT_TRUE(pumpUntil([&] { return typed() == QStringLiteral("nach dem Laden"); }));
    EXPECT_FALSE(appState->isModelLoading());
    ASSERT_EQ(recognizer->calls().size(), 1u);
    EXPECT_EQ(recognizer->calls().front().samples.size(), 512u * 63);
    EXPECT_EQ(alert.shown, 0);
}

// Whether the load ends while the key is held or after the release, the
// dictation goes to the model that loaded, a fallback included; when none
// did, nothing is typed, the log says what was lost and the alert says why.
struct LoadOutcomeCase {
    const char* name;
    std::set<WhisperModel> present;
    std::set<WhisperModel> broken;
    bool loadEndsWhileHeld;
    const char* typed;
    WhisperModel setting;
};

class LoadDuringDictation : public AppStateTest, public ::testing::WithParamInterface<LoadOutcomeCase> {};

TEST_P(LoadDuringDictation, TypesWithTheModelThatLoadedOrTellsThatNoneDid)
{
    const LoadOutcomeCase& c = GetParam();
    const QString expected = QString::fromUtf8(c.typed);
    workspace.front = std::nullopt;
    recognizer->present = c.present;
    recognizer->broken = c.broken;
    recognizer->holdLoads = true;
    LogCapture log;
    build();
    pressFn();
    ASSERT_EQ(appState->recordingState(), RecordingState::recording);
    microphone.speak(16000 * 2);
    drain();
    if (c.loadEndsWhileHeld) {
        recognizer->releaseLoads();
        ASSERT_TRUE(pumpUntil([&] { return !appState->isModelLoading(); }));
        EXPECT_EQ(appState->recordingState(), RecordingState::recording);
        EXPECT_EQ(alert.shown, 0); // not while the user speaks
    }
    releaseFn();
    if (!c.loadEndsWhileHeld) {
        ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::processing; }));
        recognizer->releaseLoads();
    }
    ASSERT_TRUE(pumpUntil([&] { return expected.isEmpty() ? alert.shown > 0 : typed() == expected; }));
    drain();
    EXPECT_EQ(typed(), expected);
    EXPECT_EQ(recognizer->calls().size(), expected.isEmpty() ? 0u : 1u);
    EXPECT_EQ(alert.shown, expected.isEmpty() ? 1 : 0);
    EXPECT_EQ(log.linesContaining(QStringLiteral("not transcribed")),
              expected.isEmpty() ? QStringList{QStringLiteral(
                  "[Talvinko] No model could be loaded: a dictation of 2.0 s was not transcribed")}
                                 : QStringList{});
    EXPECT_EQ(appState->recordingState(), RecordingState::idle);
    EXPECT_EQ(badge.calls.back(), "hide");
    EXPECT_EQ(settings->whisperModel(), c.setting);
}

INSTANTIATE_TEST_SUITE_P(
    AppState, LoadDuringDictation,
    ::testing::Values(
        LoadOutcomeCase{"loadsAfterTheRelease", {WhisperModel::medium}, {}, false, "text", WhisperModel::medium},
        LoadOutcomeCase{"loadsWhileTheKeyIsHeld", {WhisperModel::medium}, {}, true, "text", WhisperModel::medium},
        LoadOutcomeCase{"fallbackAfterTheRelease",
                        {WhisperModel::medium, WhisperModel::tiny},
                        {WhisperModel::medium},
                        false,
                        "text",
                        WhisperModel::tiny},
        LoadOutcomeCase{"noModelAfterTheRelease",
                        {WhisperModel::medium},
                        {WhisperModel::medium},
                        false,
                        "",
                        WhisperModel::medium},
        LoadOutcomeCase{"noModelWhileTheKeyIsHeld",
                        {WhisperModel::medium},
                        {WhisperModel::medium},
                        true,
                        "",
                        WhisperModel::medium}),
    [](const auto& info) { return std::string(info.param.name); });

// The user picks a model in the settings while the stored one fails to
// load: that choice stays, and no fallback is loaded over it.
TEST_F(AppStateTest, ModelPickedDuringTheLoadIsNotReplacedByAFallback)
{
    recognizer->present = {WhisperModel::medium, WhisperModel::tiny};
    recognizer->broken = {WhisperModel::medium};
    recognizer->holdLoads = true;
    build();
    ASSERT_TRUE(pumpUntil([&] { return recognizer->loadsStarted() == 1; }));
    settings->setWhisperModel(WhisperModel::largeTurbo);
    recognizer->releaseLoads();
    ASSERT_TRUE(pumpUntil([&] { return !appState->isModelLoading(); }));
    EXPECT_EQ(recognizer->loadAttempts, std::vector<WhisperModel>{WhisperModel::medium});
    EXPECT_EQ(settings->whisperModel(), WhisperModel::largeTurbo);
}

TEST_F(AppStateTest, CaptureThatCannotStartReturnsToIdle)
{
    create();
    microphone.startError = QStringLiteral("no microphone");
    pressFn();
    EXPECT_EQ(appState->recordingState(), RecordingState::idle);
    EXPECT_EQ(overlay.calls.back(), "hide");
    EXPECT_EQ(badge.calls.back(), "hide");
}

TEST_F(AppStateTest, PressTooShortForASegmentEndsWithoutTranscription)
{
    create();
    appState->handleAudioBuffer({}); // an empty block has level 0
    dictate(2560);                   // five windows: fewer than the six a segment needs
    drain();
    EXPECT_EQ(appState->recordingState(), RecordingState::idle);
    EXPECT_EQ(overlay.calls.back(), "hide");
    EXPECT_EQ(badge.calls.back(), "hide");
    EXPECT_TRUE(recognizer->calls().empty());
    EXPECT_TRUE(poster.events.empty());
    EXPECT_TRUE(appState->lastTranscription().isEmpty());
}

// A hold without speech reaches neither the recogniser nor any window; the
// same hold with speech does.
struct SilentHoldCase {
    const char* name;
    std::size_t samples;
    float amplitude;
    bool transcribed;
};

class SilentHold : public AppStateTest, public ::testing::WithParamInterface<SilentHoldCase> {};

TEST_P(SilentHold, TypesNothing)
{
    defaults.setObject(QStringLiteral("autoSendReturn"), true);
    defaults.setObject(QStringLiteral("autoSendDelay"), qint64(0));
    workspace.front = std::nullopt;
    create();
    recognizer->answers = {QStringLiteral("gesprochen")};
    LogCapture log;
    dictate(GetParam().samples, 0, GetParam().amplitude);
    if (GetParam().transcribed) {
        ASSERT_TRUE(pumpUntil([&] { return returns() == 1; }));
        EXPECT_EQ(typedTexts(), QStringList{QStringLiteral("gesprochen")});
        EXPECT_TRUE(log.linesContaining(QStringLiteral("silence floor")).isEmpty());
        return;
    }
    ASSERT_TRUE(pumpUntil([&] { return !log.linesContaining(QStringLiteral("silence floor")).isEmpty(); }));
    drain();
    EXPECT_EQ(appState->recordingState(), RecordingState::idle);
    EXPECT_EQ(overlay.calls.back(), "hide");
    EXPECT_TRUE(recognizer->calls().empty());
    EXPECT_TRUE(poster.events.empty());
    EXPECT_EQ(log.linesContaining(QStringLiteral("silence floor")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(AppState, SilentHold,
                         ::testing::Values(SilentHoldCase{"silenceHalfSecond", 8000, 0.0f, false},
                                           SilentHoldCase{"silenceThreeSeconds", 48000, 0.0f, false},
                                           SilentHoldCase{"roomNoiseThreeSeconds", 48000, 0.002f, false},
                                           SilentHoldCase{"quietSpeech", 48000, 0.03f, true},
                                           SilentHoldCase{"speech", 8000, 0.3f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stored sensitivity applies from the start, to the silence floor and
// to either detector: -46 dBFS is under the default floor and, for the
// neural model, under the default threshold; 0.9 lets it through both.
struct QuietSpeechCase {
    const char* name;
    bool neural;
    double sensitivity;
    bool heard;
};

class QuietSpeech : public AppStateTest, public ::testing::WithParamInterface<QuietSpeechCase> {};

TEST_P(QuietSpeech, IsHeardAtAHighSensitivityOnly)
{
    const QuietSpeechCase& c = GetParam();
    defaults.setObject(QStringLiteral("vadSensitivity"), c.sensitivity);
    workspace.front = std::nullopt;
    create(true, c.neural ? std::make_unique<LevelVAD>() : nullptr);
    dictate(16000, 0, 0.005f);
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::idle; }));
    dictate(16000, 0, 0.3f); // loud speech, heard at any sensitivity, ends the test
    ASSERT_TRUE(pumpUntil([&] {
        const auto calls = recognizer->calls();
        return !calls.empty() && calls.back().samples.front() == 0.3f;
    }));
    std::vector<float> levels;
    for (const ScriptedRecognizer::Call& call : recognizer->calls())
        levels.push_back(call.samples.front());
    EXPECT_EQ(levels, (c.heard ? std::vector<float>{0.005f, 0.3f} : std::vector<float>{0.3f}));
}

INSTANTIATE_TEST_SUITE_P(AppState, QuietSpeech,
                         ::testing::Values(QuietSpeechCase{"energyDefault", false, 0.5, false},
                                           QuietSpeechCase{"energyHigh", false, 0.9, true},
                                           QuietSpeechCase{"neuralDefault", true, 0.5, false},
                                           QuietSpeechCase{"neuralHigh", true, 0.9, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppStateTest, StockPhraseOfSilenceIsDropped)
{
    defaults.setObject(QStringLiteral("autoSendReturn"), true);
    defaults.setObject(QStringLiteral("autoSendDelay"), qint64(0));
    workspace.front = std::nullopt;
    create();
    recognizer->answers = {QStringLiteral("Untertitel im Auftrag des ZDF, 2017"), QStringLiteral("Vielen Dank fürs Feedback.")};
    LogCapture log;
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return !log.linesContaining(QStringLiteral("stock phrase")).isEmpty(); }));
    drain();
    EXPECT_TRUE(poster.events.empty());
    EXPECT_TRUE(appState->lastTranscription().isEmpty());
    EXPECT_EQ(appState->recordingState(), RecordingState::idle);

    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return returns() == 1; }));
    EXPECT_EQ(typedTexts(), QStringList{QStringLiteral("Vielen Dank fürs Feedback.")});
}

// The length the engine gets for the length the microphone heard: short
// segments are filled with zeros to one second, long ones pass unchanged.
struct SegmentLengthCase {
    std::size_t spoken;
    std::size_t segment; // whole 512-sample windows
    std::size_t recognised;
};

class SegmentLength : public AppStateTest, public ::testing::WithParamInterface<SegmentLengthCase> {};

TEST_P(SegmentLength, ReachesTheEngine)
{
    create();
    dictate(GetParam().spoken);
    ASSERT_TRUE(pumpUntil([&] { return !recognizer->calls().empty(); }));
    const std::vector<float> samples = recognizer->calls().front().samples;
    ASSERT_EQ(samples.size(), GetParam().recognised);
    EXPECT_FLOAT_EQ(samples[GetParam().spoken - 1], 0.3f);
    if (GetParam().recognised > GetParam().spoken) { // the flush's padding, then the fill
        EXPECT_FLOAT_EQ(samples[GetParam().spoken], 0.0f);
        EXPECT_FLOAT_EQ(samples.back(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(AppState, SegmentLength,
                         ::testing::Values(SegmentLengthCase{8000, 8192, 16000},   // 0.5 s -> 1.0 s
                                           SegmentLengthCase{3072, 3072, 16000},   // just over 0.16 s
                                           SegmentLengthCase{40000, 40448, 40448}) // 2.5 s as it is
);

// Blocks the capture posted just before the release are still on their way
// to the detector when the release arrives; they belong to the dictation.
TEST_F(AppStateTest, BlocksStillQueuedAtTheReleaseAreNotLost)
{
    create();
    pressFn();
    microphone.speak(8000); // posted, not yet handled
    releaseFn();
    ASSERT_TRUE(pumpUntil([&] { return !recognizer->calls().empty(); }));
    const std::vector<float> heard = recognizer->calls().front().samples;
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0.3f), 8000);
}

TEST_F(AppStateTest, CancelThrowsTheRecordingAwayAndTheNextOneWorks)
{
    create();
    recognizer->answers = {QStringLiteral("danach")};
    pressFn();
    microphone.speak(16000); // posted, not yet handled: thrown away too
    appState->cancelRecording();
    EXPECT_EQ(appState->recordingState(), RecordingState::idle);
    EXPECT_FALSE(microphone.isOpen());
    EXPECT_EQ(overlay.calls.back(), "hide");
    releaseFn(); // the key's release after a cancel ends nothing
    drain();
    drain();
    EXPECT_TRUE(recognizer->calls().empty());
    appState->cancelRecording(); // nothing to cancel
    EXPECT_EQ(appState->recordingState(), RecordingState::idle);

    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return typed() == QStringLiteral("danach"); }));
    ASSERT_EQ(recognizer->calls().size(), 1u);
    const std::vector<float> heard = recognizer->calls().front().samples;
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0.3f), 8000);
}

TEST_F(AppStateTest, SegmentUnderOneTenthSecondIsDropped)
{
    create();
    VoiceActivityDelegateBridge bridge(appState.get());
    bridge.didDetectSpeechSegment(std::vector<float>(1600, 0.3f));
    drain();
    EXPECT_EQ(appState->recordingState(), RecordingState::idle);
    EXPECT_TRUE(recognizer->calls().empty());
    bridge.didDetectSpeechSegment(std::vector<float>(1601, 0.3f));
    ASSERT_TRUE(pumpUntil([&] { return recognizer->calls().size() == 1; }));
}

TEST_F(AppStateTest, ShiftAtReleaseSuppressesOnlyThatDictationsReturn)
{
    defaults.setObject(QStringLiteral("autoSendReturn"), true);
    defaults.setObject(QStringLiteral("autoSendDelay"), qint64(300));
    create();
    recognizer->answers = {QStringLiteral("eins"), QStringLiteral("zwei")};

    dictate(8000, KeyFlags::shift | KeyFlags::deviceLeftShift);
    ASSERT_TRUE(pumpUntil([&] { return typed() == QStringLiteral("eins"); }));
    timers.advance(1000ms);
    EXPECT_EQ(returns(), 0);

    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return typed() == QStringLiteral("einszwei"); }));
    timers.advance(299ms);
    EXPECT_EQ(returns(), 0);
    timers.advance(1ms);
    EXPECT_EQ(returns(), 1);
}

TEST_F(AppStateTest, ZeroDelayPressesReturnRightAfterTheText)
{
    defaults.setObject(QStringLiteral("autoSendReturn"), true);
    defaults.setObject(QStringLiteral("autoSendDelay"), qint64(0));
    workspace.front = std::nullopt;
    create();
    recognizer->answers = {QStringLiteral("los")};
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return returns() == 1; }));
    EXPECT_EQ(typedTexts(), QStringList{QStringLiteral("los")});
}

TEST_F(AppStateTest, EmptyTextStillRunsTheInjectionAndTheReturn)
{
    defaults.setObject(QStringLiteral("autoSendReturn"), true);
    defaults.setObject(QStringLiteral("autoSendDelay"), qint64(0));
    workspace.front = std::nullopt;
    create();
    recognizer->answers = {QStringLiteral("vorher"), QString()};
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return returns() == 1; }));
    LogCapture log;
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return returns() == 2; }));
    EXPECT_TRUE(appState->lastTranscription().isEmpty());
    EXPECT_EQ(log.linesContaining(QStringLiteral("[Talvinko] Transcription: ")).size(), 1);
}

// The desktop took neither our keys nor our clipboard: a Return alone would
// send what the field held before, or an empty line.
struct LostTextCase {
    const char* name;
    const char* method;
    bool keyboardGranted;
    bool clipboardTaken;
};

class LostText : public AppStateTest, public ::testing::WithParamInterface<LostTextCase> { };

TEST_P(LostText, GetsNoReturn)
{
    defaults.setObject(QStringLiteral("autoSendReturn"), true);
    defaults.setObject(QStringLiteral("autoSendDelay"), qint64(0));
    defaults.setObject(QStringLiteral("textInjectionMethod"), QString::fromLatin1(GetParam().method));
    create();
    DictationHistory history(nullptr, HistoryRetention::sevenDays, timers);
    appState->setDictationHistory(&history);
    poster.grantsKeyboard = GetParam().keyboardGranted;
    pasteboard.refuseWrites = !GetParam().clipboardTaken;
    recognizer->answers = {QStringLiteral("verloren")};
    LogCapture log;
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return appState->lastTranscription() == QStringLiteral("verloren"); }));
    timers.advance(1000ms);
    drain();
    EXPECT_EQ(returns(), 0);
    EXPECT_EQ(log.linesContaining(QStringLiteral("did not reach the window: no Return")).size(), 1);
    // Kept, and marked as not arrived.
    ASSERT_EQ(history.entries().size(), 1);
    EXPECT_EQ(history.entries()[0].text, QStringLiteral("verloren"));
    EXPECT_EQ(history.entries()[0].delivery, DictationDelivery::notSent);

    // Once the desktop takes them again, the Return follows the text.
    poster.grantsKeyboard = true;
    pasteboard.refuseWrites = false;
    recognizer->answers = {QStringLiteral("angekommen")};
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return returns() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(AppState, LostText,
                         ::testing::Values(LostTextCase{"typedWithoutKeyboard", "keystroke", false, true},
                                           LostTextCase{"pastedWithoutKeyboard", "paste", false, true},
                                           LostTextCase{"pastedWithoutClipboard", "paste", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppStateTest, NoTextInjectsAndLogsNothing)
{
    create();
    recognizer->answers = {QStringLiteral("alt"), std::nullopt};
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return appState->lastTranscription() == QStringLiteral("alt"); }));
    timers.advance(100ms);
    const std::size_t events = poster.events.size();

    LogCapture log;
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return recognizer->calls().size() == 2; }));
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::idle; }));
    drain();
    EXPECT_EQ(poster.events.size(), events);
    EXPECT_EQ(appState->lastTranscription(), QStringLiteral("alt"));
    EXPECT_TRUE(log.linesContaining(QStringLiteral("Transcription")).isEmpty());
    EXPECT_EQ(overlay.calls.back(), "hide");
}

TEST_F(AppStateTest, TranscriptionIsPrivateInTheLogUnlessDebugIsOn)
{
    create();
    recognizer->answers = {QStringLiteral("Geheimnis"), QStringLiteral("Geheimnis")};
    LogCapture log;
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return !appState->lastTranscription().isEmpty(); }));
    ASSERT_EQ(log.linesContaining(QStringLiteral("[Talvinko] Transcription: ")).size(), 1);
    EXPECT_FALSE(log.lines().join('\n').contains(QStringLiteral("Geheimnis")));

    QLoggingCategory::setFilterRules(QStringLiteral("com.talvinko.app.AppState.debug=true"));
    timers.advance(100ms);
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return log.linesContaining(QStringLiteral("Transcription")).size() == 2; }));
    QLoggingCategory::setFilterRules(QStringLiteral("com.talvinko.app.AppState.debug=false"));
    EXPECT_EQ(log.linesContaining(QStringLiteral("Transcription")).last(),
              QStringLiteral("[Talvinko] Transcription: Geheimnis"));
}

// Which application gets the text back in front.
struct TargetCase {
    const char* name;
    bool restoreTargetApp;
    std::optional<RunningApplication> frontAtPress;
    bool quitsMeanwhile;
    std::vector<RunningApplication> activated;
};

class TargetApplication : public AppStateTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetApplication, IsActivatedOnlyWhenItShouldBe)
{
    defaults.setObject(QStringLiteral("restoreTargetApp"), GetParam().restoreTargetApp);
    workspace.front = GetParam().frontAtPress;
    create();
    pressFn();
    workspace.front = browser;
    if (GetParam().quitsMeanwhile && GetParam().frontAtPress)
        workspace.terminated.push_back(*GetParam().frontAtPress);
    microphone.speak(8000);
    drain();
    releaseFn();
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::idle && !recognizer->calls().empty(); }));
    timers.advance(80ms);
    ASSERT_TRUE(pumpUntil([&] { return !typed().isEmpty(); }));
    EXPECT_EQ(workspace.activated, GetParam().activated);
}

INSTANTIATE_TEST_SUITE_P(AppState, TargetApplication,
                         ::testing::Values(TargetCase{"editor", true, editor, false, {editor}},
                                           TargetCase{"quit", true, editor, true, {}},
                                           TargetCase{"ours", true, ourWindow, false, {}},
                                           TargetCase{"nothingInFront", true, std::nullopt, false, {}},
                                           TargetCase{"settingOff", false, editor, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window in front at the press closes, or the user goes to another one,
// before the text is ready: the text still goes out (nothing is lost), but
// a Return follows it only in the window of the press.
struct PressWindowCase {
    const char* name;
    bool restoreTargetApp;
    enum class Meanwhile { stays, closes, userSwitches } meanwhile;
    bool canActivate;
    int returns;
    DictationDelivery delivery;
};

class PressWindow : public AppStateTest, public ::testing::WithParamInterface<PressWindowCase> { };
using Meanwhile = PressWindowCase::Meanwhile;

TEST_P(PressWindow, AloneGetsTheReturn)
{
    defaults.setObject(QStringLiteral("autoSendReturn"), true);
    defaults.setObject(QStringLiteral("autoSendDelay"), qint64(0));
    defaults.setObject(QStringLiteral("restoreTargetApp"), GetParam().restoreTargetApp);
    create();
    DictationHistory history(nullptr, HistoryRetention::sevenDays, timers);
    appState->setDictationHistory(&history);
    workspace.canActivate = GetParam().canActivate;
    recognizer->answers = {QStringLiteral("halbe Nachricht")};
    recognizer->held = {0};
    LogCapture log;
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return recognizer->calls().size() == 1; }));
    if (GetParam().meanwhile == Meanwhile::closes)
        workspace.terminated.push_back(editor);
    // The window manager focused the next window, or the user did.
    if (GetParam().meanwhile != Meanwhile::stays)
        workspace.front = browser;
    recognizer->release(0);
    // Virtual time runs on for the wait after bringing a window back.
    ASSERT_TRUE(pumpUntil([&] {
        timers.advance(10ms);
        return typed() == QStringLiteral("halbe Nachricht");
    }));
    timers.advance(1000ms);
    drain();
    EXPECT_EQ(returns(), GetParam().returns);
    EXPECT_EQ(log.linesContaining(QStringLiteral("without Return")).size(), GetParam().returns == 0 ? 1 : 0);
    EXPECT_TRUE(workspace.activated.empty() || workspace.activated == std::vector<RunningApplication>{editor});
    const QList<DictationRecord> entries = history.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].text, QStringLiteral("halbe Nachricht"));
    EXPECT_EQ(entries[0].application, editor.bundleIdentifier);
    EXPECT_EQ(entries[0].delivery, GetParam().delivery);
}

INSTANTIATE_TEST_SUITE_P(
    AppState, PressWindow,
    ::testing::Values(
        PressWindowCase{"goneWithRestore", true, Meanwhile::closes, true, 0, DictationDelivery::targetGone},
        PressWindowCase{"goneWithoutRestore", false, Meanwhile::closes, true, 0, DictationDelivery::targetGone},
        PressWindowCase{"stillThere", true, Meanwhile::stays, true, 1, DictationDelivery::delivered},
        PressWindowCase{"stillThereWithoutRestore", false, Meanwhile::stays, true, 1, DictationDelivery::delivered},
        PressWindowCase{"switchedAndBroughtBack", true, Meanwhile::userSwitches, true, 1, DictationDelivery::delivered},
        PressWindowCase{"switchedWithoutRestore", false, Meanwhile::userSwitches, true, 0,
                        DictationDelivery::windowChanged},
        PressWindowCase{"switchedWhereNothingCanBeBroughtBack", true, Meanwhile::userSwitches, false, 0,
                        DictationDelivery::windowChanged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppStateTest, WithoutDatabaseDictationWorksUnnormalised)
{
    LogCapture log;
    create(false);
    EXPECT_EQ(log.linesContaining(QStringLiteral("Database")),
              QStringList{QStringLiteral("[Talvinko] Database cannot be opened: learning is off (no vocabulary, no "
                                         "corrections), dictation works")});
    EXPECT_EQ(appState->correctionStore(), nullptr);
    EXPECT_EQ(appState->textNormalizer(), nullptr);
    recognizer->answers = {QStringLiteral("  zwei  Leerzeichen ")};
    dictate(8000);
    timers.advance(80ms);
    ASSERT_TRUE(pumpUntil([&] { return !typed().isEmpty(); }));
    EXPECT_EQ(typed(), QStringLiteral("  zwei  Leerzeichen "));
    EXPECT_TRUE(recognizer->calls().front().vocabulary.isEmpty());
    appState->handleDetectedCorrection(QStringLiteral("a"), QStringLiteral("b")); // dropped, no crash
}

TEST_F(AppStateTest, WithDatabaseTheTextIsNormalisedAndTheVocabularyPrompts)
{
    create();
    for (int i = 0; i < 6; ++i)
        appState->handleDetectedCorrection(QStringLiteral("kuber netes"), QStringLiteral("Kubernetes"));
    recognizer->answers = {QStringLiteral("wir deployen  nach kuber netes ")};
    dictate(8000);
    timers.advance(80ms);
    ASSERT_TRUE(pumpUntil([&] { return !typed().isEmpty(); }));
    EXPECT_EQ(typed(), QStringLiteral("wir deployen nach Kubernetes"));
    EXPECT_EQ(recognizer->calls().front().vocabulary, defaultVocabulary());
}

// The text is in the history before the first key is typed: here the
// dictation waits for its window to come back.
TEST_F(AppStateTest, TextIsRecordedBeforeTheInjectionStarts)
{
    create();
    auto history
        = std::make_unique<DictationHistory>(SqliteDatabase::open(m_dir.filePath(QStringLiteral("corrections.sqlite"))),
                                             HistoryRetention::sevenDays, timers);
    appState->setDictationHistory(history.get());
    recognizer->answers = {QStringLiteral("wir deployen nach kubernetis")};
    pressFn();
    workspace.front = browser;
    microphone.speak(8000);
    drain();
    releaseFn();
    ASSERT_TRUE(pumpUntil([&] { return !history->entries().isEmpty(); }));
    EXPECT_TRUE(typed().isEmpty());
    EXPECT_EQ(history->entries()[0].delivery, DictationDelivery::pending);
    EXPECT_EQ(history->entries()[0].rawText, QStringLiteral("wir deployen nach kubernetis"));
    timers.advance(80ms);
    ASSERT_TRUE(pumpUntil([&] { return !typed().isEmpty(); }));
    EXPECT_EQ(history->entries()[0].delivery, DictationDelivery::delivered);
    EXPECT_EQ(history->lastText(), QStringLiteral("wir deployen nach kubernetis"));
}

// The popup's pair is the user's word and applies to the very next
// dictation; a pair seen once on the clipboard does not yet.
TEST_F(AppStateTest, CorrectionFromThePopupAppliesAtTheNextDictationADetectedOneDoesNot)
{
    create();
    appState->correctionDetector().reportCorrection(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes"));
    appState->correctionDetector().startMonitoring(QStringLiteral("doker"));
    pasteboard.setString(QStringLiteral("Docker"));
    timers.advance(CorrectionDetector::pollInterval);
    drain();
    const auto all = appState->correctionStore()->allCorrections();
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 2);

    recognizer->answers = {QStringLiteral("doker und kubernetis")};
    dictate(8000);
    timers.advance(80ms);
    ASSERT_TRUE(pumpUntil([&] { return !typed().isEmpty(); }));
    EXPECT_EQ(typed(), QStringLiteral("doker und Kubernetes"));
}

TEST_F(AppStateTest, TextIsInjectedAgainWithoutReturnUnlessADictationIsOnItsWay)
{
    defaults.setObject(QStringLiteral("autoSendReturn"), true);
    defaults.setObject(QStringLiteral("autoSendDelay"), qint64(500));
    create();
    EXPECT_FALSE(appState->injectAgain(QString()));
    EXPECT_TRUE(appState->injectAgain(QStringLiteral("noch einmal")));
    EXPECT_EQ(typed(), QStringLiteral("noch einmal"));
    EXPECT_EQ(returns(), 0);

    recognizer->answers = {QStringLiteral("neu")};
    dictate(8000);
    timers.advance(80ms);
    ASSERT_TRUE(pumpUntil([&] { return typed() == QStringLiteral("noch einmalneu"); }));
    // Its Return is still due: nothing may come between text and Return.
    EXPECT_FALSE(appState->injectAgain(QStringLiteral("dazwischen")));
    timers.advance(500ms);
    EXPECT_EQ(returns(), 1);
    drain();
    EXPECT_TRUE(appState->injectAgain(QStringLiteral("danach")));
}

// "Letztes Diktat einfügen": the newest text, after the asking window has
// gone; nothing while a dictation is on its way or when there is none.
TEST_F(AppStateTest, PasteLastInjectsTheNewestDictationAfterTheFocusWait)
{
    create();
    auto history
        = std::make_unique<DictationHistory>(SqliteDatabase::open(m_dir.filePath(QStringLiteral("corrections.sqlite"))),
                                             HistoryRetention::sevenDays, timers);
    appState->setDictationHistory(history.get());
    DictationReplay replay(*appState, *history, timers);
    QStringList refusals;
    QObject::connect(&replay, &DictationReplay::refused, [&](const QString& message) { refusals << message; });

    replay.pasteLast();
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("noch kein Diktat")));

    recognizer->answers = {QStringLiteral("erstes Diktat")};
    dictate(8000);
    timers.advance(80ms);
    ASSERT_TRUE(pumpUntil([&] { return typed() == QStringLiteral("erstes Diktat"); }));
    drain();
    replay.pasteLast();
    timers.advance(DictationReplay::focusWait - 1ms);
    EXPECT_EQ(typed(), QStringLiteral("erstes Diktat"));
    timers.advance(1ms);
    EXPECT_EQ(typed(), QStringLiteral("erstes Diktaterstes Diktat"));

    // A new start finds the last text in the history.
    history
        = std::make_unique<DictationHistory>(SqliteDatabase::open(m_dir.filePath(QStringLiteral("corrections.sqlite"))),
                                             HistoryRetention::sevenDays, timers);
    appState->setDictationHistory(history.get());
    DictationReplay afterRestart(*appState, *history, timers);
    afterRestart.pasteLast();
    timers.advance(DictationReplay::focusWait);
    EXPECT_EQ(typed(), QStringLiteral("erstes Diktaterstes Diktaterstes Diktat"));
    EXPECT_EQ(refusals.size(), 1);
}

TEST_F(AppStateTest, PulseSwingsWhileProcessing)
{
    create();
    recognizer->held = {0};
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::processing; }));
    EXPECT_EQ(appState->processingPulse(), 1.0);
    EXPECT_NEAR(AppState::pulseValueAt(0.6), 0.35, 1e-12);
    EXPECT_NEAR(AppState::pulseValueAt(1.2), 1.0, 1e-12);
    timers.advance(std::chrono::milliseconds(600));
    EXPECT_NEAR(appState->processingPulse(), 0.35, 0.02);
    timers.advance(std::chrono::milliseconds(600));
    EXPECT_NEAR(appState->processingPulse(), 1.0, 0.02);
    appState->stopProcessingPulse();
    EXPECT_EQ(appState->processingPulse(), 1.0);
    EXPECT_EQ(timers.activeTimers(), 0);
}

TEST_F(AppStateTest, SegmentsInFlightInjectInTheirOrder)
{
    workspace.front = std::nullopt;
    create();
    recognizer->answers = {QStringLiteral("erstens"), QStringLiteral("zweitens")};
    recognizer->held = {0};
    VoiceActivityDelegateBridge bridge(appState.get());
    bridge.didDetectSpeechSegment(std::vector<float>(16000, 0.3f));
    ASSERT_TRUE(pumpUntil([&] { return recognizer->calls().size() == 1; }));
    bridge.didDetectSpeechSegment(std::vector<float>(16000, 0.3f));
    ASSERT_TRUE(pumpUntil([&] { return recognizer->calls().size() == 2; }));
    drain();
    EXPECT_TRUE(typed().isEmpty()); // the second waits for the first
    recognizer->release(0);
    ASSERT_TRUE(pumpUntil([&] { return typed() == QStringLiteral("erstenszweitens"); }));
}

// Two dictations that overlap keep their own target and their own Shift
// choice: the second starts while the first waits for its application.
TEST_F(AppStateTest, OverlappingDictationsKeepTheirOwnTargetAndReturn)
{
    defaults.setObject(QStringLiteral("autoSendReturn"), true);
    defaults.setObject(QStringLiteral("autoSendDelay"), qint64(200));
    create();
    recognizer->answers = {QStringLiteral("an editor"), QStringLiteral("an browser")};

    // The user looks elsewhere before letting go: the text may be injected
    // while the release is still being handled.
    pressFn();
    microphone.speak(8000);
    drain();
    workspace.front = browser;
    releaseFn();
    ASSERT_TRUE(pumpUntil([&] { return appState->recordingState() == RecordingState::idle && !recognizer->calls().empty(); }));
    EXPECT_EQ(workspace.activated, std::vector<RunningApplication>{editor});
    // The first now waits 80 ms for the editor; meanwhile the second starts
    // in the browser, and ends with Shift held.
    workspace.front = browser;
    pressFn();
    ASSERT_EQ(appState->recordingState(), RecordingState::recording);
    workspace.front = editor;
    timers.advance(80ms);
    EXPECT_EQ(typed(), QStringLiteral("an editor"));
    microphone.speak(8000);
    drain();
    releaseFn(KeyFlags::shift);
    ASSERT_TRUE(pumpUntil([&] { return recognizer->calls().size() == 2; }));
    timers.advance(200ms); // the first's Return; then the second goes to its browser
    ASSERT_TRUE(pumpUntil([&] { return workspace.activated.size() == 2; }));
    timers.advance(80ms);
    ASSERT_TRUE(pumpUntil([&] { return typed() == QStringLiteral("an editoran browser"); }));
    timers.advance(1000ms);
    EXPECT_EQ(workspace.activated, (std::vector<RunningApplication>{editor, browser}));
    EXPECT_EQ(typedTexts(), QStringList{QStringLiteral("an editor")});
    EXPECT_EQ(returns(), 1);
}

// A detector that closes segments on silence may deliver one while the key
// is held; the capture still ends at the release, and the whole recording
// becomes one dictation: nothing lost, nothing twice.
TEST_F(AppStateTest, SegmentClosedDuringTheHoldJoinsTheRestOfTheRecording)
{
    workspace.front = std::nullopt;
    create(true, std::make_unique<LoudnessVAD>());
    recognizer->answers = {QStringLiteral("ganz")};
    pressFn();
    microphone.speak(512 * 10, 0.5f); // speech
    microphone.speak(512 * 30, 0.0f); // silence closes the first segment
    drain();
    EXPECT_EQ(appState->recordingState(), RecordingState::recording);
    microphone.speak(512 * 8, 0.5f); // more speech, still held
    drain();
    releaseFn();
    EXPECT_FALSE(microphone.isOpen());
    ASSERT_TRUE(pumpUntil([&] { return !typed().isEmpty(); }));
    drain();
    ASSERT_EQ(recognizer->calls().size(), 1u);
    const std::vector<float> heard = recognizer->calls().front().samples;
    const auto loud = std::count_if(heard.begin(), heard.end(), [](float s) { return s > 0.4f; });
    EXPECT_EQ(loud, 512 * 18);
    EXPECT_EQ(typed(), QStringLiteral("ganz"));
}

// --- learning from the clipboard -------------------------------------------

TEST_F(AppStateTest, OwnClipboardRestoreIsNotLearnedButTheUsersCopyIs)
{
    defaults.setObject(QStringLiteral("textInjectionMethod"), QStringLiteral("paste"));
    workspace.front = std::nullopt;
    create();
    pasteboard.setString(QStringLiteral("Kubernetes Cluster"));
    recognizer->answers = {QStringLiteral("Kubernetes Klaster")};
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return !poster.events.empty(); }));
    EXPECT_EQ(poster.events.front().keyCode, pasteKey);
    timers.advance(500ms); // the restore
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Kubernetes Cluster"));
    timers.advance(1000ms); // polls
    drain();
    EXPECT_TRUE(appState->correctionStore()->allCorrections()->isEmpty());

    pasteboard.setString(QStringLiteral("Kubernetes Cluster")); // the user copies the fix
    timers.advance(500ms);
    drain();
    const auto learned = appState->correctionStore()->allCorrections();
    ASSERT_EQ(learned->size(), 1);
    EXPECT_EQ(learned->front().wrongText, QStringLiteral("Klaster"));
    EXPECT_EQ(learned->front().correctText, QStringLiteral("Cluster"));
}

// --- start-up ---------------------------------------------------------------

TEST_F(AppStateTest, FirstStartLogsEverythingAndSeeds)
{
    recognizer->present.clear();
    permissions.trusted = false;
    LogCapture log;
    create();
    // The load's result comes once the start-up has gone on to its end.
    EXPECT_EQ(log.lines(),
              (QStringList{
                  QStringLiteral("[Talvinko] Settings model: ggml-medium.bin, exists: false"),
                  QStringLiteral("[Talvinko] Seeded 73 default vocabulary terms"),
                  QStringLiteral("[Talvinko] Accessibility trusted: false"),
                  QStringLiteral("[Talvinko] Requesting Accessibility permission (system dialog)..."),
                  QStringLiteral("[Talvinko] Hotkey listener started: true (keyCode: 63, config: Fn-mode)"),
                  QStringLiteral("[Talvinko] Failed to load ggml-medium.bin: Modelldatei nicht gefunden: ggml-medium.bin"),
              }));
    EXPECT_EQ(permissions.accessibilityPrompts, 1);
    EXPECT_EQ(recognizer->loadAttempts, std::vector<WhisperModel>{WhisperModel::medium});
    EXPECT_FALSE(appState->isOnboardingComplete());
    EXPECT_EQ(appState->correctionStore()->allVocabularyTerms()->size(), 73);
}

struct FallbackCase {
    const char* name;
    WhisperModel chosen;
    std::set<WhisperModel> present;
    std::set<WhisperModel> broken;
    std::optional<WhisperModel> loaded;
    QStringList lines;
};

class ModelFallback : public AppStateTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(ModelFallback, LoadsTheFirstThatWorksAndStoresIt)
{
    defaults.setObject(QStringLiteral("whisperModel"), WhisperModels::rawValue(GetParam().chosen));
    recognizer->present = GetParam().present;
    recognizer->broken = GetParam().broken;
    permissions.trusted = true;
    LogCapture log;
    create();
    EXPECT_EQ(recognizer->loaded, GetParam().loaded);
    EXPECT_EQ(settings->whisperModel(), GetParam().loaded.value_or(GetParam().chosen));
    const QStringList modelLines = log.lines().filter(
        QRegularExpression(QStringLiteral("^\\[Talvinko\\] (Settings model|Loaded model|Failed to load|Fallback)")));
    EXPECT_EQ(modelLines, GetParam().lines);
    EXPECT_EQ(AppSettings(defaults).whisperModel(), GetParam().loaded.value_or(GetParam().chosen));
}

INSTANTIATE_TEST_SUITE_P(
    AppState, ModelFallback,
    ::testing::Values(
        FallbackCase{"turboMissingMediumPresent",
                     WhisperModel::largeTurbo,
                     {WhisperModel::medium},
                     {},
                     WhisperModel::medium,
                     {QStringLiteral("[Talvinko] Settings model: ggml-large-v3-turbo.bin, exists: false"),
                      QStringLiteral("[Talvinko] Failed to load ggml-large-v3-turbo.bin: Modelldatei nicht "
                                     "gefunden: ggml-large-v3-turbo.bin"),
                      QStringLiteral("[Talvinko] Fallback to model: ggml-medium.bin")}},
        FallbackCase{"mediumMissingTinyPresent",
                     WhisperModel::medium,
                     {WhisperModel::tiny},
                     {},
                     WhisperModel::tiny,
                     {QStringLiteral("[Talvinko] Settings model: ggml-medium.bin, exists: false"),
                      QStringLiteral("[Talvinko] Failed to load ggml-medium.bin: Modelldatei nicht gefunden: "
                                     "ggml-medium.bin"),
                      QStringLiteral("[Talvinko] Fallback to model: ggml-tiny.bin")}},
        FallbackCase{"brokenMediumThenTiny",
                     WhisperModel::largeTurbo,
                     {WhisperModel::medium, WhisperModel::tiny},
                     {WhisperModel::medium},
                     WhisperModel::tiny,
                     {QStringLiteral("[Talvinko] Settings model: ggml-large-v3-turbo.bin, exists: false"),
                      QStringLiteral("[Talvinko] Failed to load ggml-large-v3-turbo.bin: Modelldatei nicht "
                                     "gefunden: ggml-large-v3-turbo.bin"),
                      QStringLiteral("[Talvinko] Fallback ggml-medium.bin also failed: Modell konnte nicht "
                                     "geladen werden: ggml-medium.bin"),
                      QStringLiteral("[Talvinko] Fallback to model: ggml-tiny.bin")}},
        FallbackCase{"chosenLoads",
                     WhisperModel::tiny,
                     {WhisperModel::tiny},
                     {},
                     WhisperModel::tiny,
                     {QStringLiteral("[Talvinko] Settings model: ggml-tiny.bin, exists: true"),
                      QStringLiteral("[Talvinko] Loaded model: ggml-tiny.bin")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppStateTest, SeedsOnlyAnEmptyVocabulary)
{
    create();
    EXPECT_EQ(appState->correctionStore()->allVocabularyTerms()->size(), 73);
    appState.reset();

    LogCapture log;
    create();
    EXPECT_TRUE(log.linesContaining(QStringLiteral("Seeded")).isEmpty());
    for (const QString& term : defaultVocabulary())
        appState->correctionStore()->removeVocabularyTerm(term);
    appState.reset();

    create();
    EXPECT_EQ(log.linesContaining(QStringLiteral("Seeded")),
              QStringList{QStringLiteral("[Talvinko] Seeded 73 default vocabulary terms")});
    EXPECT_EQ(*appState->correctionStore()->allVocabularyTerms(), defaultVocabulary());
}

TEST_F(AppStateTest, HotkeyThatFailsToStartIsRetriedEveryThreeSeconds)
{
    keyboard.available = false;
    LogCapture log;
    create();
    EXPECT_EQ(log.linesContaining(QStringLiteral("Hotkey")),
              (QStringList{QStringLiteral("[Talvinko] Hotkey listener started: false (keyCode: 63, config: Fn-mode)"),
                           QStringLiteral("[Talvinko] Will retry hotkey every 3s until it works...")}));
    timers.advance(2999ms);
    EXPECT_EQ(keyboard.starts, 1);
    timers.advance(1ms);
    EXPECT_EQ(keyboard.starts, 2);
    keyboard.available = true;
    timers.advance(3000ms);
    EXPECT_EQ(keyboard.starts, 3);
    EXPECT_EQ(log.linesContaining(QStringLiteral("on retry")),
              QStringList{QStringLiteral("[Talvinko] Hotkey listener started on retry!")});
    timers.advance(30000ms);
    EXPECT_EQ(keyboard.starts, 3);

    recognizer->answers = {QStringLiteral("geht")};
    workspace.front = std::nullopt;
    dictate(8000);
    ASSERT_TRUE(pumpUntil([&] { return typed() == QStringLiteral("geht"); }));
}

TEST_F(AppStateTest, StoredHotkeyStartsInKeyMode)
{
    defaults.setObject(QStringLiteral("hotkeyCode"), qint64(96));
    defaults.setObject(QStringLiteral("hotkeyModifiers"), qint64(KeyFlags::command));
    LogCapture log;
    create();
    EXPECT_EQ(log.linesContaining(QStringLiteral("Hotkey")),
              QStringList{QStringLiteral("[Talvinko] Hotkey listener started: true (keyCode: 96, config: key-mode)")});
    keyboard.keyDown(96, KeyFlags::command);
    drain();
    EXPECT_EQ(appState->recordingState(), RecordingState::recording);
}

// Most PC keyboards never report Fn: the default hotkey then can never be
// pressed, and the user records another key instead.
TEST_F(AppStateTest, KeyboardWithoutFnGetsARecordedKey)
{
    keyboard.hasFnKey = false;
    create();
    EXPECT_TRUE(appState->isHotkeyUnusable());
    int changes = 0;
    QObject::connect(appState.get(), &AppState::hotkeyChanged, [&] { ++changes; });

    appState->recordHotkey();
    EXPECT_TRUE(keyboard.keyDown(107)); // Scroll Lock, consumed by the recording
    keyboard.keyUp(107);
    drain();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(appState->isHotkeyUnusable());
    EXPECT_EQ(settings->hotkeyCode(), 107);
    EXPECT_EQ(AppSettings(defaults).hotkeyConfiguration(), (HotkeyConfiguration{107, 0}));
    EXPECT_EQ(appState->recordingState(), RecordingState::idle);

    keyboard.keyDown(107);
    drain();
    EXPECT_EQ(appState->recordingState(), RecordingState::recording);
}

TEST_F(AppStateTest, KeyAnotherProgramHoldsIsLoggedAndAnotherCanBeRecorded)
{
    defaults.setObject(QStringLiteral("hotkeyCode"), qint64(96));
    keyboard.heldElsewhere = {96};
    LogCapture log;
    create();
    EXPECT_TRUE(appState->hotkeyManager().isKeyHeldElsewhere());
    EXPECT_EQ(log.linesContaining(QStringLiteral("held by another program")),
              QStringList{QStringLiteral("[Talvinko] Hotkey F5 is held by another program and cannot be used")});

    appState->recordHotkey();
    keyboard.keyDown(97);
    keyboard.keyUp(97);
    EXPECT_FALSE(appState->hotkeyManager().isKeyHeldElsewhere());
    ASSERT_TRUE(keyboard.grabbed.has_value());
    EXPECT_EQ(keyboard.grabbed->keyCode, 97);
    EXPECT_EQ(log.linesContaining(QStringLiteral("held by another program")).size(), 1);
}

TEST_F(AppStateTest, KeyboardWithFnKeepsFn)
{
    create();
    EXPECT_FALSE(appState->isHotkeyUnusable());
}

TEST_F(AppStateTest, ForwardingObjectsDoNothingOnceTheCoordinatorIsGone)
{
    create();
    VoiceActivityDelegateBridge bridge(appState.get());
    bridge.didDetectSpeechSegment(std::vector<float>(16000, 0.3f));
    appState.reset();
    drain();
    bridge.didDetectSpeechSegment(std::vector<float>(16000, 0.3f));
    drain();
    EXPECT_TRUE(recognizer->calls().empty());
}

} // namespace
