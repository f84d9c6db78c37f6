#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <optional>

// One request to sway over its IPC socket ($SWAYSOCK), answered within a
// short time-out: sway answers from its own state at once, and a sway that
// hangs must not hang the push-to-talk key.
class SwayIpc {
public:
    enum class Message : std::uint32_t { runCommand = 0, getTree = 4 };

    static constexpr int timeoutMs = 300;

    explicit SwayIpc(QString socketPath);

    const QString& socketPath() const { return m_socketPath; }
    // The reply's JSON; none when sway could not be reached or answered
    // nothing readable.
    std::optional<QJsonDocument> request(Message message, const QByteArray& payload = {}) const;

    // The IPC frame: "i3-ipc", the payload's length and the message type
    // (both native-endian 32-bit), the payload.
    static QByteArray frame(Message message, const QByteArray& payload);

private:
    QString m_socketPath;
};
