#include "core/AppSettings.h"
#include "core/MemoryDefaultsDomain.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

struct Values {
    WhisperModel whisperModel = WhisperModel::medium;
    bool autoSendReturn = true;
    std::int64_t autoSendDelay = 200;
    std::uint16_t hotkeyCode = 63;
    std::uint64_t hotkeyModifiers = 0;
    TextInjectionMethod textInjectionMethod = TextInjectionMethod::paste;
    bool isOnboardingComplete = false;
    float vadSensitivity = 0.5f;
    bool launchAtLogin = false;
    bool restoreTargetApp = true;
};

Values valuesOf(const AppSettings& s)
{
    return {s.whisperModel(),        s.autoSendReturn(),       s.autoSendDelay(),  s.hotkeyCode(),
            s.hotkeyModifiers(),     s.textInjectionMethod(),  s.isOnboardingComplete(),
            s.vadSensitivity(),      s.launchAtLogin(),        s.restoreTargetApp()};
}

// A domain that records every write, to prove construction writes nothing.
class RecordingDomain final : public DefaultsDomain {
public:
    QVariant object(const QString& key) const override { return m_inner.object(key); }
    void setObject(const QString& key, const QVariant& value) override
    {
        ++writes;
        m_inner.setObject(key, value);
    }
    void removeObject(const QString& key) override { m_inner.removeObject(key); }
    int writes = 0;

private:
    MemoryDefaultsDomain m_inner;
};

struct ReadCase {
    const char* name;
    const char* key;
    QVariant stored;
    std::function<void(Values&)> expect; // changes the defaults to what must be read
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class AppSettingsReading : public ::testing::TestWithParam<ReadCase> {};

TEST(AppSettingsReadingEmpty, emptyDomainGivesDefaultsAndWritesNothing)
{
    RecordingDomain domain;
    AppSettings settings(domain);
    const Values v = valuesOf(settings);
    const Values d;
    EXPECT_EQ(v.whisperModel, d.whisperModel);
    EXPECT_EQ(v.autoSendReturn, true);
    EXPECT_EQ(v.autoSendDelay, 200);
    EXPECT_EQ(v.hotkeyCode, 63);
    EXPECT_EQ(v.hotkeyModifiers, 0u);
    EXPECT_EQ(v.textInjectionMethod, TextInjectionMethod::paste);
    EXPECT_EQ(v.isOnboardingComplete, false);
    EXPECT_EQ(v.vadSensitivity, 0.5f);
    EXPECT_EQ(v.launchAtLogin, false);
    EXPECT_EQ(v.restoreTargetApp, true);
    EXPECT_EQ(domain.writes, 0);
    EXPECT_FALSE(settings.hotkeyConfiguration().has_value());
}

TEST_P(AppSettingsReading, storedValueIsReadByItsRule)
{
    const ReadCase& c = GetParam();
    MemoryDefaultsDomain domain;
    domain.setObject(QLatin1String(c.key), c.stored);
    AppSettings settings(domain);

    Values expected;
    c.expect(expected);
    const Values v = valuesOf(settings);
    EXPECT_EQ(v.whisperModel, expected.whisperModel);
    EXPECT_EQ(v.autoSendReturn, expected.autoSendReturn);
    EXPECT_EQ(v.autoSendDelay, expected.autoSendDelay);
    EXPECT_EQ(v.hotkeyCode, expected.hotkeyCode);
    EXPECT_EQ(v.hotkeyModifiers, expected.hotkeyModifiers);
    EXPECT_EQ(v.textInjectionMethod, expected.textInjectionMethod);
    EXPECT_EQ(v.isOnboardingComplete, expected.isOnboardingComplete);
    EXPECT_EQ(v.vadSensitivity, expected.vadSensitivity);
    EXPECT_EQ(v.launchAtLogin, expected.launchAtLogin);
    EXPECT_EQ(v.restoreTargetApp, expected.restoreTargetApp);
    // Reading never rewrites what was stored.
    EXPECT_EQ(domain.object(QLatin1String(c.key)), c.stored);
}

const auto unchanged = [](Values&) {};
QVariant i64(qlonglong n) { return QVariant::fromValue<qlonglong>(n); }

INSTANTIATE_TEST_SUITE_P(
    Table, AppSettingsReading,
    ::testing::Values(
        ReadCase{"modelLarge", "whisperModel", QStringLiteral("ggml-large-v3-turbo.bin"),
                 [](Values& v) { v.whisperModel = WhisperModel::largeTurbo; }},
        ReadCase{"modelTiny", "whisperModel", QStringLiteral("ggml-tiny.bin"),
                 [](Values& v) { v.whisperModel = WhisperModel::tiny; }},
        ReadCase{"modelSmall", "whisperModel", QStringLiteral("ggml-small.bin"),
                 [](Values& v) { v.whisperModel = WhisperModel::small; }},
        ReadCase{"modelUnknownName", "whisperModel", QStringLiteral("ggml-huge.bin"), unchanged},
        ReadCase{"modelWrongCase", "whisperModel", QStringLiteral("GGML-TINY.BIN"), unchanged},
        ReadCase{"modelNotAString", "whisperModel", i64(1), unchanged},
        ReadCase{"autoSendReturnFalse", "autoSendReturn", false, [](Values& v) { v.autoSendReturn = false; }},
        ReadCase{"autoSendReturnInteger", "autoSendReturn", i64(0), unchanged},
        ReadCase{"autoSendReturnString", "autoSendReturn", QStringLiteral("false"), unchanged},
        ReadCase{"delayZero", "autoSendDelay", i64(0), [](Values& v) { v.autoSendDelay = 0; }},
        ReadCase{"delayNegative", "autoSendDelay", i64(-5), unchanged},
        ReadCase{"delayTenSeconds", "autoSendDelay", i64(10000), [](Values& v) { v.autoSendDelay = 10000; }},
        ReadCase{"delayAboveTenSeconds", "autoSendDelay", i64(10001), unchanged},
        ReadCase{"delayLowest", "autoSendDelay", i64(std::numeric_limits<qlonglong>::min()), unchanged},
        ReadCase{"delayString", "autoSendDelay", QStringLiteral("300"), unchanged},
        ReadCase{"delayFloat", "autoSendDelay", 300.0, unchanged},
        ReadCase{"delayBool", "autoSendDelay", true, unchanged},
        ReadCase{"hotkeyF5", "hotkeyCode", i64(96), [](Values& v) { v.hotkeyCode = 96; }},
        ReadCase{"hotkeyMax", "hotkeyCode", i64(65535), [](Values& v) { v.hotkeyCode = 65535; }},
        ReadCase{"hotkeyTooLarge", "hotkeyCode", i64(65536), unchanged},
        ReadCase{"hotkeyNegative", "hotkeyCode", i64(-1), unchanged},
        ReadCase{"hotkeyString", "hotkeyCode", QStringLiteral("96"), unchanged},
        ReadCase{"modifiers", "hotkeyModifiers", i64(0x180000), [](Values& v) { v.hotkeyModifiers = 0x180000; }},
        ReadCase{"modifiersNegative", "hotkeyModifiers", i64(-1), unchanged},
        ReadCase{"modifiersTooLarge", "hotkeyModifiers",
                 QVariant::fromValue<qulonglong>(std::numeric_limits<qulonglong>::max()), unchanged},
        ReadCase{"modifiersFloat", "hotkeyModifiers", 1.0, unchanged},
        ReadCase{"methodKeystroke", "textInjectionMethod", QStringLiteral("keystroke"),
                 [](Values& v) { v.textInjectionMethod = TextInjectionMethod::keystroke; }},
        ReadCase{"methodOtherCase", "textInjectionMethod", QStringLiteral("Keystroke"), unchanged},
        ReadCase{"methodNotAString", "textInjectionMethod", i64(0), unchanged},
        ReadCase{"onboardingTrue", "isOnboardingComplete", true, [](Values& v) { v.isOnboardingComplete = true; }},
        ReadCase{"onboardingOne", "isOnboardingComplete", i64(1), [](Values& v) { v.isOnboardingComplete = true; }},
        ReadCase{"onboardingYesString", "isOnboardingComplete", QStringLiteral("YES"),
                 [](Values& v) { v.isOnboardingComplete = true; }},
        ReadCase{"onboardingNoString", "isOnboardingComplete", QStringLiteral("no"), unchanged},
        ReadCase{"sensitivity", "vadSensitivity", 0.25, [](Values& v) { v.vadSensitivity = 0.25f; }},
        ReadCase{"sensitivityZero", "vadSensitivity", 0.0, [](Values& v) { v.vadSensitivity = 0.0f; }},
        ReadCase{"sensitivityOne", "vadSensitivity", 1.0, [](Values& v) { v.vadSensitivity = 1.0f; }},
        ReadCase{"sensitivityAboveOne", "vadSensitivity", 1.0001, unchanged},
        ReadCase{"sensitivityNegative", "vadSensitivity", -0.25, unchanged},
        ReadCase{"sensitivityBeyondFloat", "vadSensitivity", 1e300, unchanged},
        ReadCase{"sensitivityInfinite", "vadSensitivity", std::numeric_limits<double>::infinity(), unchanged},
        ReadCase{"sensitivityFloatInfinite", "vadSensitivity", -std::numeric_limits<float>::infinity(), unchanged},
        ReadCase{"sensitivityString", "vadSensitivity", QStringLiteral("0.8"), unchanged},
        ReadCase{"sensitivityBool", "vadSensitivity", true, unchanged},
        ReadCase{"launchTrue", "launchAtLogin", true, [](Values& v) { v.launchAtLogin = true; }},
        ReadCase{"launchZero", "launchAtLogin", i64(0), unchanged},
        ReadCase{"restoreFalse", "restoreTargetApp", false, [](Values& v) { v.restoreTargetApp = false; }},
        ReadCase{"restoreString", "restoreTargetApp", QStringLiteral("NO"), unchanged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppSettingsWriting, everyAssignmentNotifiesAndWritesItsStoredType)
{
    MemoryDefaultsDomain domain;
    AppSettings settings(domain);
    QSignalSpy modelSpy(&settings, &AppSettings::whisperModelChanged);

    settings.setWhisperModel(WhisperModel::largeTurbo);
    settings.setWhisperModel(WhisperModel::largeTurbo); // unchanged, still notified and written
    settings.setAutoSendReturn(false);
    settings.setAutoSendDelay(0);
    settings.setHotkeyCode(96);
    settings.setHotkeyModifiers(0x100000);
    settings.setTextInjectionMethod(TextInjectionMethod::keystroke);
    settings.setIsOnboardingComplete(true);
    settings.setVadSensitivity(0.3f);
    settings.setLaunchAtLogin(true);
    settings.setRestoreTargetApp(false);

    EXPECT_EQ(modelSpy.count(), 2);
    const auto stored = [&](const char* key) { return domain.object(QLatin1String(key)); };
    EXPECT_EQ(stored("whisperModel"), QVariant(QStringLiteral("ggml-large-v3-turbo.bin")));
    EXPECT_EQ(stored("autoSendReturn").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(stored("autoSendDelay"), QVariant::fromValue<qlonglong>(0));
    EXPECT_EQ(stored("hotkeyCode"), QVariant::fromValue<qlonglong>(96));
    EXPECT_EQ(stored("hotkeyModifiers"), QVariant::fromValue<qlonglong>(0x100000));
    EXPECT_EQ(stored("textInjectionMethod"), QVariant(QStringLiteral("keystroke")));
    EXPECT_EQ(stored("isOnboardingComplete"), QVariant(true));
    EXPECT_EQ(stored("vadSensitivity").metaType().id(), QMetaType::Float);
    EXPECT_EQ(stored("launchAtLogin"), QVariant(true));
    EXPECT_EQ(stored("restoreTargetApp"), QVariant(false));

    AppSettings reread(domain);
    const Values v = valuesOf(reread);
    EXPECT_EQ(v.whisperModel, WhisperModel::largeTurbo);
    EXPECT_FALSE(v.autoSendReturn);
    EXPECT_EQ(v.autoSendDelay, 0);
    EXPECT_EQ(v.textInjectionMethod, TextInjectionMethod::keystroke);
    EXPECT_EQ(v.vadSensitivity, 0.3f);
    EXPECT_FALSE(v.restoreTargetApp);
}

TEST(AppSettingsReadingNaN, notANumberReadsAsTheDefault)
{
    MemoryDefaultsDomain domain;
    domain.setObject(QStringLiteral("vadSensitivity"), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(AppSettings(domain).vadSensitivity(), 0.5f);
}

// Values out of range are never stored: a later start would read the
// default anyway, and a non-finite float has no JSON form.
TEST(AppSettingsWriting, outOfRangeAssignmentsAreIgnored)
{
    RecordingDomain domain;
    AppSettings settings(domain);
    settings.setVadSensitivity(0.7f);
    settings.setAutoSendDelay(300);
    QSignalSpy sensitivitySpy(&settings, &AppSettings::vadSensitivityChanged);
    QSignalSpy delaySpy(&settings, &AppSettings::autoSendDelayChanged);
    const int writes = domain.writes;

    for (const float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 1.5f, -0.01f})
        settings.setVadSensitivity(bad);
    for (const std::int64_t bad : {std::int64_t(-1), std::int64_t(10001), std::numeric_limits<std::int64_t>::max()})
        settings.setAutoSendDelay(bad);

    EXPECT_EQ(settings.vadSensitivity(), 0.7f);
    EXPECT_EQ(settings.autoSendDelay(), 300);
    EXPECT_EQ(sensitivitySpy.count(), 0);
    EXPECT_EQ(delaySpy.count(), 0);
    EXPECT_EQ(domain.writes, writes);

    settings.setVadSensitivity(1.0f);
    settings.setAutoSendDelay(10000);
    EXPECT_EQ(AppSettings(domain).vadSensitivity(), 1.0f);
    EXPECT_EQ(AppSettings(domain).autoSendDelay(), 10000);
}

TEST(AppSettingsWriting, observersSeeTheNewValueBeforeItIsWritten)
{
    RecordingDomain domain;
    AppSettings settings(domain);
    int writesSeenByObserver = -1;
    QObject::connect(&settings, &AppSettings::autoSendDelayChanged, [&] {
        EXPECT_EQ(settings.autoSendDelay(), 500);
        writesSeenByObserver = domain.writes;
    });
    settings.setAutoSendDelay(500);
    EXPECT_EQ(writesSeenByObserver, 0);
    EXPECT_EQ(domain.writes, 1);
}

TEST(AppSettingsHotkey, configurationFollowsTheStoredPair)
{
    struct Case {
        std::uint16_t code;
        std::uint64_t modifiers;
        std::optional<HotkeyConfiguration> expected;
    };
    const Case cases[] = {
        {63, 0, std::nullopt},
        {96, 0, HotkeyConfiguration{96, 0}},
        {63, 0x80000, HotkeyConfiguration{63, 0x80000}},
    };
    for (const Case& c : cases) {
        MemoryDefaultsDomain domain;
        {
            AppSettings settings(domain);
            settings.setHotkeyCode(c.code);
            settings.setHotkeyModifiers(c.modifiers);
        }
        AppSettings restarted(domain);
        EXPECT_EQ(restarted.hotkeyConfiguration(), c.expected) << c.code << "/" << c.modifiers;
    }
}

TEST(AppSettingsRestore, removingTheKeyMakesItTrueAgain)
{
    MemoryDefaultsDomain domain;
    AppSettings(domain).setRestoreTargetApp(false);
    EXPECT_FALSE(AppSettings(domain).restoreTargetApp());
    domain.removeObject(QStringLiteral("restoreTargetApp"));
    EXPECT_TRUE(AppSettings(domain).restoreTargetApp());
}

TEST(AppSettingsMicrophone, OlderFilesWithoutTheKeyUseTheSystemDefault)
{
    MemoryDefaultsDomain domain;
    EXPECT_EQ(AppSettings(domain).microphoneDevice(), QString());
    domain.setObject(QStringLiteral("microphoneDevice"), 7);
    EXPECT_EQ(AppSettings(domain).microphoneDevice(), QString());

    AppSettings settings(domain);
    QSignalSpy changed(&settings, &AppSettings::microphoneDeviceChanged);
    settings.setMicrophoneDevice(QStringLiteral("alsa_input.usb-Headset-00.mono-fallback"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(domain.object(QStringLiteral("microphoneDevice")),
              QVariant(QStringLiteral("alsa_input.usb-Headset-00.mono-fallback")));
    EXPECT_EQ(AppSettings(domain).microphoneDevice(), QStringLiteral("alsa_input.usb-Headset-00.mono-fallback"));
}

TEST(AppSettingsHistory, RetentionDefaultsToSevenDaysAndRoundTripsEveryChoice)
{
    MemoryDefaultsDomain domain;
    EXPECT_EQ(AppSettings(domain).historyRetention(), HistoryRetention::sevenDays);
    for (const QVariant& stored : {QVariant(QStringLiteral("forever")), QVariant(30), QVariant()}) {
        domain.setObject(QStringLiteral("historyRetention"), stored);
        EXPECT_EQ(AppSettings(domain).historyRetention(), HistoryRetention::sevenDays)
            << stored.toString().toStdString();
    }
    for (HistoryRetention retention : HistoryRetentions::all) {
        AppSettings settings(domain);
        QSignalSpy changed(&settings, &AppSettings::historyRetentionChanged);
        settings.setHistoryRetention(retention);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(AppSettings(domain).historyRetention(), retention);
    }
    EXPECT_EQ(domain.object(QStringLiteral("historyRetention")), QVariant(QStringLiteral("unlimited")));
}

TEST(AppSettingsRecognitionServer, LocalByDefaultAndStoredAsPlainKeys)
{
    MemoryDefaultsDomain domain;
    EXPECT_EQ(AppSettings(domain).recognitionServer(), RecognitionServer{});
    EXPECT_FALSE(AppSettings(domain).recognitionServer().enabled);

    AppSettings settings(domain);
    QSignalSpy changed(&settings, &AppSettings::recognitionServerChanged);
    const RecognitionServer server{.enabled = true,
                                   .address = QStringLiteral("https://gpu-box.lan:8443"),
                                   .protocol = RecognitionServerProtocol::openAI,
                                   .model = QStringLiteral("whisper-large-v3"),
                                   .certificateFile = QStringLiteral("/home/u/gpu-box.pem")};
    settings.setRecognitionServer(server);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(domain.object(QStringLiteral("recognitionOnServer")), QVariant(true));
    EXPECT_EQ(domain.object(QStringLiteral("recognitionServerProtocol")), QVariant(QStringLiteral("openai")));
    EXPECT_EQ(AppSettings(domain).recognitionServer(), server);
}

TEST(AppSettingsRecognitionServer, WronglyTypedValuesReadAsTheDefaults)
{
    MemoryDefaultsDomain domain;
    domain.setObject(QStringLiteral("recognitionOnServer"), QStringLiteral("yes"));
    domain.setObject(QStringLiteral("recognitionServerAddress"), 17);
    domain.setObject(QStringLiteral("recognitionServerProtocol"), QStringLiteral("grpc"));
    // Only a real boolean sends audio away: a stray value keeps it local.
    EXPECT_EQ(AppSettings(domain).recognitionServer(), RecognitionServer{});
}

} // namespace
