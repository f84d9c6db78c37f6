#include "InstanceChannel.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kShowRequest = "show\n";
// The instance's receipt for a command.
const QByteArray kReceipt = "ok\n";

struct CommandName {
    InstanceChannel::Command command;
    const char* line;
};

constexpr std::array kCommandNames{
    CommandName{InstanceChannel::Command::press, "press\n"},
    CommandName{InstanceChannel::Command::release, "release\n"},
    CommandName{InstanceChannel::Command::releaseWithoutReturn, "release no-return\n"},
    CommandName{InstanceChannel::Command::toggle, "toggle\n"},
    CommandName{InstanceChannel::Command::cancel, "cancel\n"},
    CommandName{InstanceChannel::Command::pasteLast, "paste-last\n"},
    CommandName{InstanceChannel::Command::showHistory, "history\n"},
};

// Closes the descriptor however the function leaves.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

InstanceChannel::InstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::socketPathBesideLock(const QString& lockPath)
{
    return QFileInfo(lockPath).absolutePath() + QStringLiteral("/talvinko.socket");
}

QByteArray InstanceChannel::requestLine(Command command)
{
    for (const CommandName& name : kCommandNames) {
        if (name.command == command)
            return QByteArray(name.line);
    }
    return {};
}

std::optional<InstanceChannel::Command> InstanceChannel::commandOfLine(const QByteArray& line)
{
    for (const CommandName& name : kCommandNames) {
        if (line == name.line)
            return name.command;
    }
    return std::nullopt;
}

bool InstanceChannel::listen()
{
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}

void InstanceChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto read = [this, socket] {
            // One short request per connection; anything else is dropped.
            if (socket->bytesAvailable() > 64) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            if (request == kShowRequest) {
                socket->disconnectFromServer();
                emit showRequested();
                return;
            }
            const std::optional<Command> command = commandOfLine(request);
            // The receipt leaves before the command runs: however long its
            // handler takes, the sender learns at once that it was taken.
            if (command) {
                socket->write(kReceipt);
                socket->flush();
            }
            socket->disconnectFromServer();
            if (command)
                emit commandReceived(*command);
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        // The request may have arrived with the connection.
        read();
    }
}

bool InstanceChannel::requestShow(const QString& socketPath, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShowRequest);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}

bool InstanceChannel::sendCommand(const QString& socketPath, Command command, int timeoutMs)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));

    const FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return false;
    // A local connect either succeeds or fails at once (a full backlog
    // blocks, which the instance's event loop drains).
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    const QByteArray request = requestLine(command);
    if (::send(fd.get(), request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) != request.size())
        return false;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QByteArray reply;
    while (!reply.endsWith('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd waiting{.fd = fd.get(), .events = POLLIN, .revents = 0};
        const int ready = ::poll(&waiting, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[16];
        const ssize_t got = ::recv(fd.get(), buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        reply.append(buffer, got);
        if (reply.size() > 16)
            return false;
    }
    return reply == kReceipt;
}
