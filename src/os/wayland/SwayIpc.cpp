#include "SwayIpc.h"

#include <QFile>

#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr qsizetype kMagicSize = 6;
constexpr qsizetype kHeaderSize = kMagicSize + 8;

} // namespace

SwayIpc::SwayIpc(QString socketPath)
    : m_socketPath(std::move(socketPath))
{
}

QByteArray SwayIpc::frame(Message message, const QByteArray& payload)
{
    QByteArray bytes(kMagic, kMagicSize);
    const auto length = std::uint32_t(payload.size());
    const auto type = std::uint32_t(message);
    bytes.append(reinterpret_cast<const char*>(&length), sizeof(length));
    bytes.append(reinterpret_cast<const char*>(&type), sizeof(type));
    bytes.append(payload);
    return bytes;
}

std::optional<QJsonDocument> SwayIpc::request(Message message, const QByteArray& payload) const
{
    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    const auto result = [&]() -> std::optional<QJsonDocument> {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            return std::nullopt;
        const QByteArray request = frame(message, payload);
        if (::send(fd, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) != request.size())
            return std::nullopt;

        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        QByteArray reply;
        qsizetype expected = kHeaderSize;
        while (reply.size() < expected) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd waiting{.fd = fd, .events = POLLIN, .revents = 0};
            const int ready = ::poll(&waiting, 1, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return std::nullopt;
            char buffer[65536];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            reply.append(buffer, n);
            if (reply.size() >= kHeaderSize && expected == kHeaderSize) {
                if (!reply.startsWith(QByteArray(kMagic, kMagicSize)))
                    return std::nullopt;
                std::uint32_t length = 0;
                std::memcpy(&length, reply.constData() + kMagicSize, sizeof(length));
                expected = kHeaderSize + qsizetype(length);
            }
        }
        QJsonParseError error{};
        QJsonDocument document = QJsonDocument::fromJson(reply.mid(kHeaderSize, expected - kHeaderSize), &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        return document;
    }();
    ::close(fd);
    return result;
}
