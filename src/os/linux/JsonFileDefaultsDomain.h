#pragma once

#include "core/DefaultsDomain.h"

#include <QString>

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

// The user-defaults domain as one JSON object in a file. JSON keeps integers,
// floats, booleans and strings apart, which the settings' reading rules need.
// Every change rewrites the whole file atomically (write a temporary file,
// sync, rename), so a crash never leaves a damaged or empty file behind.
class JsonFileDefaultsDomain final : public DefaultsDomain {
public:
    ~JsonFileDefaultsDomain() override;

    // Opens the domain at path, creating its folder. Returns null when the
    // folder cannot be created or the file exists but cannot be read. A file
    // that is not a JSON object, or is nested more than a few levels deep, is
    // copied aside, logged and read as empty.
    static std::unique_ptr<JsonFileDefaultsDomain> open(const QString& path);

    // $XDG_CONFIG_HOME/talvinko/com.talvinko.app.json
    static QString standardPath();

    QVariant object(const QString& key) const override;
    void setObject(const QString& key, const QVariant& value) override;
    void removeObject(const QString& key) override;

    QString path() const { return m_path; }
    // Told of every change that could not be written to the file.
    void setWriteFailureObserver(std::function<void()> observer) { m_writeFailed = std::move(observer); }

private:
    JsonFileDefaultsDomain(QString path, nlohmann::json values);
    void write() const;

    QString m_path;
    std::unique_ptr<nlohmann::json> m_values;
    std::function<void()> m_writeFailed;
};
