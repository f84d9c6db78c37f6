// The calibration exercise, its texts and the live microphone level.
#include "ManualTimerSource.h"
#include "fakes/FakeAudioInput.h"
#include "ui/calibration/CalibrationExercise.h"
#include "ui/calibration/CalibrationManager.h"
#include "ui/calibration/CalibrationView.h"
#include "ui/calibration/MicrophoneLevelMonitor.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Two German and two mixed sentences, as a resource file.
QString writeResource(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("CalibrationSentences.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

const QByteArray kTwoByTwo = R"({"german": ["G1", "G2"], "english": ["E1"], "mixed": ["M1", "M2"],
                                 "freeDictationPrompt": "Erzähl etwas.", "extra": 1})";

struct Fixture {
    Fixture()
        : exercise([this] { ++completions; })
    {
        exercise.load(writeResource(dir, kTwoByTwo));
    }
    QTemporaryDir dir;
    int completions = 0;
    CalibrationExercise exercise;
};

} // namespace

TEST(CalibrationSentences, TheShippedResourceHoldsAllFourParts)
{
    const auto result = CalibrationManager::loadSentences();
    ASSERT_TRUE(std::holds_alternative<CalibrationSentences>(result)) << std::get<QString>(result).toStdString();
    const auto& sentences = std::get<CalibrationSentences>(result);
    EXPECT_GE(sentences.german.size(), 3);
    EXPECT_GE(sentences.mixed.size(), 3);
    EXPECT_FALSE(sentences.english.isEmpty());
    EXPECT_FALSE(sentences.freeDictationPrompt.isEmpty());
}

struct BrokenResource {
    const char* name;
    std::optional<QByteArray> content; // none: no file at all
    const char* expectedStart;
};

class CalibrationLoadFailure : public ::testing::TestWithParam<BrokenResource> { };

TEST_P(CalibrationLoadFailure, ShowsTheErrorAndKeepsTheBuiltInExerciseUsable)
{
    QTemporaryDir dir;
    const QString path = GetParam().content ? writeResource(dir, *GetParam().content)
                                            : dir.filePath(QStringLiteral("CalibrationSentences.json"));
    int completions = 0;
    CalibrationView view([&] { ++completions; }, nullptr, path);

    ASSERT_TRUE(view.exercise().loadError().has_value());
    EXPECT_TRUE(view.exercise().loadError()->startsWith(QString::fromUtf8(GetParam().expectedStart)))
        << view.exercise().loadError()->toStdString();
    EXPECT_FALSE(view.errorLabel()->isHidden());
    EXPECT_TRUE(view.errorLabel()->text().contains(*view.exercise().loadError()));
    EXPECT_EQ(view.exercise().sentences(), CalibrationSentences::builtIn());
    EXPECT_FALSE(view.recordButton()->isHidden());
    EXPECT_EQ(view.sentenceLabel()->text(), QStringLiteral("Dies ist ein Testsatz auf Deutsch."));

    // Two built-in sentences per reading category, then free speech.
    for (int press = 0; press < 10; ++press)
        view.recordButton()->click();
    EXPECT_FALSE(view.finishButton()->isHidden());
    view.finishButton()->click();
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, CalibrationLoadFailure,
    ::testing::Values(BrokenResource {"Missing", std::nullopt,
                                      "Kalibrierungs-Ressource nicht gefunden: CalibrationSentences.json"},
                      BrokenResource {"NotJson", QByteArray("{\"german\": [\"A\""), "Kalibrierungs-Ressource ungültig"},
                      BrokenResource {"MissingKey", QByteArray(R"({"german": [], "english": [], "mixed": []})"),
                                      "Kalibrierungs-Ressource ungültig: Schlüssel „freeDictationPrompt“"},
                      BrokenResource {"WrongType", QByteArray(R"({"german": "A", "english": [], "mixed": [],
                                                   "freeDictationPrompt": ""})"),
                                      "Kalibrierungs-Ressource ungültig: Schlüssel „german“"}),
    [](const auto& info) { return std::string(info.param.name); });

// One path through the exercise: 'r' presses the record button, 'b' "Zurück".
struct CalibrationPath {
    const char* name;
    const char* presses;
    SentenceCategory category;
    int index;
    bool recording;
    std::set<SentenceCategory> completed;
    bool backVisible;
    bool finishVisible;
};

class CalibrationPaths : public ::testing::TestWithParam<CalibrationPath> { };

TEST_P(CalibrationPaths, EndWhereTheExerciseRulesSay)
{
    Fixture fixture;
    ASSERT_FALSE(fixture.exercise.loadError().has_value());
    for (const char press : std::string(GetParam().presses)) {
        if (press == 'r')
            fixture.exercise.pressRecord();
        else
            fixture.exercise.goBack();
    }
    EXPECT_EQ(fixture.exercise.currentCategory(), GetParam().category);
    EXPECT_EQ(fixture.exercise.currentSentenceIndex(), GetParam().index);
    EXPECT_EQ(fixture.exercise.isRecordingCalibration(), GetParam().recording);
    EXPECT_EQ(fixture.exercise.completedCategories(), GetParam().completed);
    EXPECT_EQ(fixture.exercise.isBackVisible(), GetParam().backVisible);
    EXPECT_EQ(fixture.exercise.isFinishVisible(), GetParam().finishVisible);
}

constexpr SentenceCategory german = SentenceCategory::german;
constexpr SentenceCategory mixed = SentenceCategory::mixed;
constexpr SentenceCategory freeSpeech = SentenceCategory::free;
INSTANTIATE_TEST_SUITE_P(
    Exercise, CalibrationPaths,
    ::testing::Values(
        CalibrationPath {"Start", "", german, 0, false, {}, false, false},
        CalibrationPath {"BackOnFirstSentenceDoesNothing", "b", german, 0, false, {}, false, false},
        CalibrationPath {"EightPressesReachFreeSpeech", "rrrrrrrr", freeSpeech, 0, false, {german, mixed}, true, false},
        CalibrationPath {"TwoMoreFinish", "rrrrrrrrrr", freeSpeech, 0, false, {german, mixed, freeSpeech}, true, true},
        CalibrationPath {"NineArePartWay", "rrrrrrrrr", freeSpeech, 0, true, {german, mixed}, true, false},
        CalibrationPath {"BackFromFirstMixed", "rrrrb", german, 1, false, {german}, true, false},
        CalibrationPath {"BackFromFreeSpeech", "rrrrrrrrb", mixed, 1, false, {german, mixed}, true, false},
        CalibrationPath {
            "StopAfterBackFromFreeReturnsToFree", "rrrrrrrrbrr", freeSpeech, 0, false, {german, mixed}, true, false},
        CalibrationPath {"BackWhileRecordingKeepsTheLabel", "rrrb", german, 0, true, {}, false, false},
        CalibrationPath {"NextStopCompletesTheSentenceShown", "rrrbr", german, 1, false, {}, true, false},
        CalibrationPath {
            "BackAfterFinishKeepsCompletion", "rrrrrrrrrrb", mixed, 1, false, {german, mixed, freeSpeech}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalibrationView, BadgesShowProgressAndTheButtonItsLabel)
{
    QTemporaryDir dir;
    CalibrationView view([] {}, nullptr, writeResource(dir, kTwoByTwo));
    EXPECT_TRUE(view.backButton()->isHidden());
    EXPECT_TRUE(view.finishButton()->isHidden());
    EXPECT_TRUE(view.recordButton()->text().endsWith(QStringLiteral("Aufnahme starten")));
    view.recordButton()->click();
    EXPECT_TRUE(view.recordButton()->text().endsWith(QStringLiteral("Aufnahme stoppen")));
    for (int press = 0; press < 3; ++press)
        view.recordButton()->click();
    // German done, mixed current, free speech still ahead.
    EXPECT_TRUE(
        view.categoryBadge(SentenceCategory::german)->styleSheet().contains(QStringLiteral("color: #ff34a853")));
    EXPECT_TRUE(view.categoryBadge(SentenceCategory::mixed)->styleSheet().contains(QStringLiteral("color: #ffffffff")));
    EXPECT_FALSE(view.categoryBadge(SentenceCategory::free)->styleSheet().contains(QStringLiteral("#ffffffff")));
    EXPECT_EQ(view.sentenceLabel()->text(), QStringLiteral("M1"));
}

TEST(MicrophoneLevel, SilenceForThreeSecondsShowsTheHintAndAWayToTheMicrophoneChoice)
{
    FakeAudioInput microphone;
    ManualTimerSource timers;
    MicrophoneLevelMonitor levels(microphone, timers);
    QTemporaryDir dir;
    int choices = 0;
    CalibrationView view([] {}, &levels, writeResource(dir, kTwoByTwo));
    view.setOpenMicrophoneChoice([&] { ++choices; });

    EXPECT_FALSE(view.levelMeter()->isVisibleTo(&view));
    view.recordButton()->click();
    ASSERT_TRUE(microphone.isOpen());
    EXPECT_TRUE(view.levelMeter()->isVisibleTo(&view));

    // A speaking user: the meter moves, no hint.
    microphone.speak(1365, 0.1f);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.levelMeter()->value(), 50);
    timers.advance(2900ms);
    EXPECT_TRUE(view.silenceHint()->isHidden());
    microphone.speak(1365, 0.1f);
    QCoreApplication::processEvents();

    // Then only zeros: three seconds after the last sound the hint appears.
    microphone.speak(1365 * 10, 0.0f);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.levelMeter()->value(), 0);
    timers.advance(2900ms);
    EXPECT_TRUE(view.silenceHint()->isHidden());
    timers.advance(100ms);
    EXPECT_FALSE(view.silenceHint()->isHidden());
    EXPECT_EQ(view.silenceHint()->text(),
              QStringLiteral("Kein Signal vom Mikrofon – ist das richtige Mikrofon gewählt?"));
    ASSERT_FALSE(view.microphoneChoiceButton()->isHidden());
    view.microphoneChoiceButton()->click();
    EXPECT_EQ(choices, 1);

    // Sound again clears it; stopping the recording closes the microphone.
    microphone.speak(1365, 0.2f);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.silenceHint()->isHidden());
    view.recordButton()->click();
    EXPECT_FALSE(microphone.isOpen());
    EXPECT_FALSE(view.levelMeter()->isVisibleTo(&view));
    EXPECT_EQ(timers.activeTimers(), 0);
}

TEST(MicrophoneLevel, AMicrophoneThatCannotOpenCountsAsSilent)
{
    FakeAudioInput microphone;
    microphone.startError = QStringLiteral("Gerät belegt");
    ManualTimerSource timers;
    MicrophoneLevelMonitor levels(microphone, timers);
    levels.start();
    EXPECT_TRUE(levels.isSilent());
    EXPECT_EQ(levels.startError(), QStringLiteral("Gerät belegt"));
}
