#include "DataControlPasteboard.h"

#include "WaylandConnection.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QThreadPool>

#include <chrono>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Text under every name the programs of a Linux desktop ask for.
const QStringList kTextFormats{QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain"),
                               QStringLiteral("UTF8_STRING"), QStringLiteral("STRING"), QStringLiteral("TEXT")};

void writeAll(int fd, const QByteArray& bytes)
{
    // A reader that went away must not end the program.
    const sighandler_t previous = std::signal(SIGPIPE, SIG_IGN);
    // The pipe is the reader's; a slow reader gets a blocking write.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    std::signal(SIGPIPE, previous);
}

} // namespace

DataControlPasteboard::DataControlPasteboard(WaylandConnection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{
    if (!connection.dataControlManager() || !connection.seat())
        return;
    static const zwlr_data_control_device_v1_listener listener{
        .data_offer = &DataControlPasteboard::dataOffer,
        .selection = &DataControlPasteboard::selection,
        .finished = &DataControlPasteboard::finished,
        .primary_selection = &DataControlPasteboard::primarySelection,
    };
    m_device = zwlr_data_control_manager_v1_get_data_device(connection.dataControlManager(), connection.seat());
    zwlr_data_control_device_v1_add_listener(m_device, &listener, this);
    // The current selection arrives at once.
    connection.roundtrip();
}

DataControlPasteboard::~DataControlPasteboard()
{
    for (const auto& [offer, formats] : m_offers)
        zwlr_data_control_offer_v1_destroy(offer);
    if (m_ownSource)
        zwlr_data_control_source_v1_destroy(m_ownSource);
    if (m_device)
        zwlr_data_control_device_v1_destroy(m_device);
    m_connection.flush();
}

void DataControlPasteboard::dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer)
{
    static const zwlr_data_control_offer_v1_listener listener{.offer = &DataControlPasteboard::offerFormat};
    auto* self = static_cast<DataControlPasteboard*>(data);
    self->m_offers.emplace(offer, QStringList());
    zwlr_data_control_offer_v1_add_listener(offer, &listener, self);
}

void DataControlPasteboard::offerFormat(void* data, zwlr_data_control_offer_v1* offer, const char* mimeType)
{
    auto* self = static_cast<DataControlPasteboard*>(data);
    const auto it = self->m_offers.find(offer);
    if (it != self->m_offers.end())
        it->second.append(QString::fromUtf8(mimeType));
}

void DataControlPasteboard::selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer)
{
    auto* self = static_cast<DataControlPasteboard*>(data);
    if (self->m_selection && self->m_selection != offer)
        self->dropOffer(self->m_selection);
    self->m_selection = offer;
    if (!self->m_ownChangeInFlight)
        ++self->m_changeCount;
}

void DataControlPasteboard::primarySelection(void* data, zwlr_data_control_device_v1*,
                                             zwlr_data_control_offer_v1* offer)
{
    // Bound at version 1, so this never comes; an offer is dropped anyway.
    if (offer)
        static_cast<DataControlPasteboard*>(data)->dropOffer(offer);
}

void DataControlPasteboard::finished(void* data, zwlr_data_control_device_v1*)
{
    auto* self = static_cast<DataControlPasteboard*>(data);
    zwlr_data_control_device_v1_destroy(self->m_device);
    self->m_device = nullptr;
}

void DataControlPasteboard::dropOffer(zwlr_data_control_offer_v1* offer)
{
    if (m_offers.erase(offer) > 0)
        zwlr_data_control_offer_v1_destroy(offer);
}

void DataControlPasteboard::send(void* data, zwlr_data_control_source_v1* source, const char* mimeType, std::int32_t fd)
{
    auto* self = static_cast<DataControlPasteboard*>(data);
    if (source == self->m_ownSource) {
        const QString format = QString::fromUtf8(mimeType);
        for (const auto& [name, bytes] : self->m_ownFormats) {
            if (name == format) {
                writeAll(fd, bytes);
                break;
            }
        }
    }
    ::close(fd);
}

void DataControlPasteboard::cancelled(void* data, zwlr_data_control_source_v1* source)
{
    // Somebody else's content replaced ours.
    auto* self = static_cast<DataControlPasteboard*>(data);
    if (source == self->m_ownSource) {
        self->m_ownSource = nullptr;
        self->m_ownFormats.clear();
    }
    zwlr_data_control_source_v1_destroy(source);
}

void DataControlPasteboard::sync() const
{
    // Events that came meanwhile (a copy elsewhere) are read first.
    m_connection.roundtrip();
}

void DataControlPasteboard::own(QList<std::pair<QString, QByteArray>> formats)
{
    if (!m_device)
        return;
    zwlr_data_control_source_v1* source = nullptr;
    if (!formats.isEmpty()) {
        static const zwlr_data_control_source_v1_listener listener{.send = &DataControlPasteboard::send,
                                                                   .cancelled = &DataControlPasteboard::cancelled};
        source = zwlr_data_control_manager_v1_create_data_source(m_connection.dataControlManager());
        zwlr_data_control_source_v1_add_listener(source, &listener, this);
        for (const auto& [name, bytes] : formats)
            zwlr_data_control_source_v1_offer(source, name.toUtf8().constData());
    }
    zwlr_data_control_device_v1_set_selection(m_device, source);
    if (m_ownSource)
        zwlr_data_control_source_v1_destroy(m_ownSource);
    m_ownSource = source;
    m_ownFormats = std::move(formats);
    ++m_changeCount;
    // The selection is the compositor's once it has read the request: a
    // key that pastes right after must find it there. Its news comes back
    // during the round trip and is not counted again.
    m_ownChangeInFlight = true;
    m_connection.roundtrip();
    m_ownChangeInFlight = false;
}

std::optional<QString> DataControlPasteboard::string() const
{
    sync();
    if (m_ownSource) {
        for (const auto& [name, bytes] : m_ownFormats) {
            if (kTextFormats.contains(name))
                return QString::fromUtf8(bytes);
        }
        return std::nullopt;
    }
    const auto it = m_offers.find(m_selection);
    if (!m_selection || it == m_offers.end())
        return std::nullopt;
    for (const QString& format : kTextFormats) {
        if (it->second.contains(format))
            return QString::fromUtf8(receive(format));
    }
    return std::nullopt;
}

bool DataControlPasteboard::ownsContent() const
{
    sync();
    return m_ownSource != nullptr;
}

void DataControlPasteboard::setString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QList<std::pair<QString, QByteArray>> formats;
    for (const QString& format : kTextFormats)
        formats.append({format, bytes});
    own(std::move(formats));
}

std::unique_ptr<QMimeData> DataControlPasteboard::ownCopy() const
{
    auto copy = std::make_unique<QMimeData>();
    for (const auto& [name, bytes] : m_ownFormats)
        copy->setData(name, bytes);
    return copy;
}

std::unique_ptr<QMimeData> DataControlPasteboard::snapshot() const
{
    sync();
    std::unique_ptr<QMimeData> copy;
    if (m_ownSource) {
        copy = ownCopy();
    } else if (const auto it = m_offers.find(m_selection); m_selection && it != m_offers.end()) {
        copy = std::make_unique<QMimeData>();
        for (const QString& format : it->second)
            copy->setData(format, receive(format));
    }
    if (!copy || copy->formats().isEmpty())
        return nullptr;
    return copy;
}

void DataControlPasteboard::takeSnapshot(SnapshotReady ready)
{
    sync();
    const auto it = m_offers.find(m_selection);
    if (m_ownSource || !m_selection || it == m_offers.end()) {
        std::shared_ptr<QMimeData> copy = m_ownSource ? ownCopy() : nullptr;
        ready(copy && !copy->formats().isEmpty() ? copy : nullptr);
        return;
    }
    // Every request leaves before this returns: a selection of ours set
    // right after reaches the owner only behind them.
    const QStringList formats = it->second;
    QList<int> pipes;
    for (const QString& format : formats)
        pipes.append(request(format));
    m_connection.flush();
    QThreadPool::globalInstance()->start([formats, pipes, ready = std::move(ready)]() mutable {
        const QList<QByteArray> answers = readAll(pipes, transferTimeoutMs);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [formats, answers, ready = std::move(ready)] {
                auto copy = std::make_shared<QMimeData>();
                for (qsizetype i = 0; i < formats.size(); ++i)
                    copy->setData(formats.at(i), answers.at(i));
                ready(copy->formats().isEmpty() ? nullptr : copy);
            },
            Qt::QueuedConnection);
    });
}

void DataControlPasteboard::restore(const QMimeData& data)
{
    QList<std::pair<QString, QByteArray>> formats;
    for (const QString& format : data.formats())
        formats.append({format, data.data(format)});
    own(std::move(formats));
}

int DataControlPasteboard::request(const QString& format) const
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    zwlr_data_control_offer_v1_receive(m_selection, format.toUtf8().constData(), fds[1]);
    ::close(fds[1]);
    return fds[0];
}

QByteArray DataControlPasteboard::receive(const QString& format) const
{
    const int pipe = request(format);
    m_connection.flush();
    return readAll({pipe}, transferTimeoutMs).value(0);
}

QList<QByteArray> DataControlPasteboard::readAll(const QList<int>& pipes, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QList<QByteArray> answers(pipes.size());
    std::vector<pollfd> open;
    for (const int fd : pipes) {
        if (fd >= 0)
            open.push_back({.fd = fd, .events = POLLIN, .revents = 0});
    }
    const auto close = [&](std::size_t i) {
        ::close(open[i].fd);
        open.erase(open.begin() + std::ptrdiff_t(i));
    };
    while (!open.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        const int ready = ::poll(open.data(), open.size(), int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        for (std::size_t i = open.size(); i-- > 0;) {
            if (open[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t n = ::read(open[i].fd, buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                close(i);
                continue;
            }
            answers[pipes.indexOf(open[i].fd)].append(buffer, n);
        }
    }
    // What has not ended by the deadline is dropped, not waited for.
    while (!open.empty())
        close(open.size() - 1);
    return answers;
}
