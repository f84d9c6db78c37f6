#include "AppSettings.h"

#include "core/DefaultsDomain.h"

#include <cmath>
#include <limits>

namespace {

bool isInteger(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::Int
        || id == QMetaType::UInt;
}

bool isFloat(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

// A stored integer within [lo, hi], or nothing.
std::optional<qlonglong> integerIn(const QVariant& v, qlonglong lo, qlonglong hi)
{
    if (!isInteger(v) || v.metaType().id() == QMetaType::ULongLong)
        return std::nullopt;
    const qlonglong n = v.toLongLong();
    if (n < lo || n > hi)
        return std::nullopt;
    return n;
}

bool boolOr(const QVariant& v, bool fallback)
{
    return v.metaType().id() == QMetaType::Bool ? v.toBool() : fallback;
}

// The lenient boolean reading of a defaults domain: numbers are true when
// not zero, strings when they start with Y, y, T, t or a digit 1 to 9.
bool plainBool(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
        return v.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return false;
        const QChar c = s.front();
        return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
    }
    default:
        return false;
    }
}

// A stored float within [0, 1]; infinities, NaN and huge values are not a
// threshold the voice activity detector can use.
std::optional<float> sensitivityIn(const QVariant& v)
{
    if (!isFloat(v))
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < 0.0 || d > 1.0)
        return std::nullopt;
    return float(d);
}

bool isSensitivity(float value) { return std::isfinite(value) && value >= 0.0f && value <= 1.0f; }

bool isDelay(std::int64_t value)
{
    return value >= AppSettings::minAutoSendDelay && value <= AppSettings::maxAutoSendDelay;
}

QString stringOr(const QVariant& v, const QString& fallback)
{
    return v.metaType().id() == QMetaType::QString ? v.toString() : fallback;
}

} // namespace

AppSettings::AppSettings(DefaultsDomain& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    const auto read = [&](const char* key) { return defaults.object(QLatin1String(key)); };

    m_whisperModel
        = WhisperModels::fromRawValue(stringOr(read("whisperModel"), QStringLiteral("ggml-medium.bin")))
              .value_or(WhisperModel::medium);
    m_autoSendReturn = boolOr(read("autoSendReturn"), true);
    m_autoSendDelay = integerIn(read("autoSendDelay"), minAutoSendDelay, maxAutoSendDelay).value_or(200);
    m_hotkeyCode = std::uint16_t(integerIn(read("hotkeyCode"), 0, 65535).value_or(HotkeyConfiguration::fnKeyCode));
    m_hotkeyModifiers = std::uint64_t(integerIn(read("hotkeyModifiers"), 0, std::numeric_limits<qlonglong>::max())
                                          .value_or(0));
    m_textInjectionMethod
        = TextInjectionMethods::fromStoredString(stringOr(read("textInjectionMethod"), QStringLiteral("paste")));
    m_isOnboardingComplete = plainBool(read("isOnboardingComplete"));
    m_vadSensitivity = sensitivityIn(read("vadSensitivity")).value_or(0.5f);
    m_launchAtLogin = plainBool(read("launchAtLogin"));
    m_restoreTargetApp = boolOr(read("restoreTargetApp"), true);
    m_microphoneDevice = stringOr(read("microphoneDevice"), QString());
    m_historyRetention = HistoryRetentions::fromRawValue(stringOr(read("historyRetention"), QString()))
                             .value_or(HistoryRetention::sevenDays);
    m_recognitionServer.enabled = boolOr(read("recognitionOnServer"), false);
    m_recognitionServer.address = stringOr(read("recognitionServerAddress"), QString());
    m_recognitionServer.protocol
        = RecognitionServer::protocolFromStoredString(stringOr(read("recognitionServerProtocol"), QString()));
    m_recognitionServer.model = stringOr(read("recognitionServerModel"), QString());
    m_recognitionServer.certificateFile = stringOr(read("recognitionServerCertificate"), QString());
}

template <typename T, typename Signal>
void AppSettings::assign(T& field, T value, const char* key, const QVariant& stored, Signal changed)
{
    field = value;
    emit(this->*changed)();
    m_defaults.setObject(QLatin1String(key), stored);
}

void AppSettings::setWhisperModel(WhisperModel value)
{
    assign(m_whisperModel, value, "whisperModel", WhisperModels::rawValue(value), &AppSettings::whisperModelChanged);
}

void AppSettings::setAutoSendReturn(bool value)
{
    assign(m_autoSendReturn, value, "autoSendReturn", value, &AppSettings::autoSendReturnChanged);
}

void AppSettings::setAutoSendDelay(std::int64_t value)
{
    if (!isDelay(value))
        return;
    assign(m_autoSendDelay, value, "autoSendDelay", QVariant::fromValue<qlonglong>(value),
           &AppSettings::autoSendDelayChanged);
}

void AppSettings::setHotkeyCode(std::uint16_t value)
{
    assign(m_hotkeyCode, value, "hotkeyCode", QVariant::fromValue<qlonglong>(value), &AppSettings::hotkeyCodeChanged);
}

void AppSettings::setHotkeyModifiers(std::uint64_t value)
{
    assign(m_hotkeyModifiers, value, "hotkeyModifiers", QVariant::fromValue<qlonglong>(qlonglong(value)),
           &AppSettings::hotkeyModifiersChanged);
}

void AppSettings::setTextInjectionMethod(TextInjectionMethod value)
{
    assign(m_textInjectionMethod, value, "textInjectionMethod", TextInjectionMethods::rawValue(value),
           &AppSettings::textInjectionMethodChanged);
}

void AppSettings::setIsOnboardingComplete(bool value)
{
    assign(m_isOnboardingComplete, value, "isOnboardingComplete", value, &AppSettings::isOnboardingCompleteChanged);
}

void AppSettings::setVadSensitivity(float value)
{
    if (!isSensitivity(value))
        return;
    assign(m_vadSensitivity, value, "vadSensitivity", value, &AppSettings::vadSensitivityChanged);
}

void AppSettings::setLaunchAtLogin(bool value)
{
    assign(m_launchAtLogin, value, "launchAtLogin", value, &AppSettings::launchAtLoginChanged);
}

void AppSettings::setMicrophoneDevice(const QString& value)
{
    assign(m_microphoneDevice, value, "microphoneDevice", value, &AppSettings::microphoneDeviceChanged);
}

void AppSettings::setRestoreTargetApp(bool value)
{
    assign(m_restoreTargetApp, value, "restoreTargetApp", value, &AppSettings::restoreTargetAppChanged);
}

void AppSettings::setHistoryRetention(HistoryRetention value)
{
    assign(m_historyRetention, value, "historyRetention", HistoryRetentions::rawValue(value),
           &AppSettings::historyRetentionChanged);
}

void AppSettings::setRecognitionServer(const RecognitionServer& value)
{
    m_recognitionServer = value;
    emit recognitionServerChanged();
    m_defaults.setObject(QStringLiteral("recognitionOnServer"), value.enabled);
    m_defaults.setObject(QStringLiteral("recognitionServerAddress"), value.address);
    m_defaults.setObject(QStringLiteral("recognitionServerProtocol"), RecognitionServer::rawValue(value.protocol));
    m_defaults.setObject(QStringLiteral("recognitionServerModel"), value.model);
    m_defaults.setObject(QStringLiteral("recognitionServerCertificate"), value.certificateFile);
}

std::optional<HotkeyConfiguration> AppSettings::hotkeyConfiguration() const
{
    if (m_hotkeyCode == HotkeyConfiguration::fnKeyCode && m_hotkeyModifiers == 0)
        return std::nullopt;
    return HotkeyConfiguration{m_hotkeyCode, m_hotkeyModifiers};
}
