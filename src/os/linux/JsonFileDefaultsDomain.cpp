#include "JsonFileDefaultsDomain.h"

#include "core/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>

using nlohmann::json;

namespace {

// Settings are flat; a few levels leave room for whatever hand-edited values
// hold, and keep the recursive conversion and rewrite far from the stack's end.
constexpr int maxNesting = 32;

// The file's object, or null (a JSON null) for bytes that are not a JSON
// object or are nested deeper than maxNesting.
json parseObject(const QByteArray& bytes)
{
    bool tooDeep = false;
    const json::parser_callback_t depthCheck = [&tooDeep](int depth, json::parse_event_t, json&) {
        tooDeep = tooDeep || depth > maxNesting;
        return true;
    };
    json parsed = json::parse(bytes.constBegin(), bytes.constEnd(), depthCheck, false);
    if (tooDeep || !parsed.is_object())
        return nullptr;
    return parsed;
}

QVariant toVariant(const json& value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(value.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qlonglong>::max()))
            return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(u));
        return QVariant::fromValue<qulonglong>(u);
    }
    case json::value_t::number_float:
        return value.get<double>();
    case json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case json::value_t::array: {
        QVariantList list;
        for (const auto& item : value)
            list.append(toVariant(item));
        return list;
    }
    case json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    default:
        return {};
    }
}

json fromVariant(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return value.toULongLong();
    case QMetaType::Float: {
        // Store the float's shortest decimal form ("0.3", not 0.30000001192...),
        // which reads back as the same float.
        std::array<char, 32> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value.toFloat()).ptr;
        return std::strtod(std::string(digits.data(), end).c_str(), nullptr);
    }
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

} // namespace

JsonFileDefaultsDomain::JsonFileDefaultsDomain(QString path, json values)
    : m_path(std::move(path))
    , m_values(std::make_unique<json>(std::move(values)))
{
}

JsonFileDefaultsDomain::~JsonFileDefaultsDomain() = default;

QString JsonFileDefaultsDomain::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/talvinko/com.talvinko.app.json");
}

std::unique_ptr<JsonFileDefaultsDomain> JsonFileDefaultsDomain::open(const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return nullptr;

    json values = json::object();
    if (info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = file.readAll();
        json parsed = parseObject(bytes);
        if (parsed.is_object()) {
            values = std::move(parsed);
        } else {
            // Hand-edited or otherwise damaged: keep the user's file beside
            // ours so nothing is lost, and start from the defaults.
            const QString copy = path + QStringLiteral(".unreadable-")
                + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
            const bool copied = QFile::copy(path, copy);
            qCWarning(lcSettings).noquote()
                << "Settings file" << path << "is not a JSON object of at most" << maxNesting
                << "levels; using defaults."
                << (copied ? QStringLiteral("Kept a copy at ") + copy : QStringLiteral("Could not keep a copy."));
        }
    }
    return std::unique_ptr<JsonFileDefaultsDomain>(new JsonFileDefaultsDomain(path, std::move(values)));
}

QVariant JsonFileDefaultsDomain::object(const QString& key) const
{
    const auto it = m_values->find(key.toStdString());
    return it == m_values->end() ? QVariant() : toVariant(*it);
}

void JsonFileDefaultsDomain::setObject(const QString& key, const QVariant& value)
{
    (*m_values)[key.toStdString()] = fromVariant(value);
    write();
}

void JsonFileDefaultsDomain::removeObject(const QString& key)
{
    m_values->erase(key.toStdString());
    write();
}

void JsonFileDefaultsDomain::write() const
{
    QSaveFile file(m_path);
    const std::string text = m_values->dump(2) + '\n';
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        qCWarning(lcSettings) << "Could not write settings to" << m_path << ":" << file.errorString();
        if (m_writeFailed)
            m_writeFailed();
    }
}
