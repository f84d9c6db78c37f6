#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QSslServer>
#include <QTimer>

#include <algorithm>
#include <optional>

LoopbackHttpServer::LoopbackHttpServer(std::optional<QSslConfiguration> tls)
    : m_tls(tls.has_value())
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &LoopbackHttpServer::accept);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    for (const auto& socket : m_sockets) {
        if (socket)
            socket->abort();
    }
}

QUrl LoopbackHttpServer::url() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/models")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server->serverPort()));
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_sockets << socket;
        auto request = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request, answered] {
            if (*answered)
                return;
            *request += socket->readAll();
            const qsizetype headEnd = request->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QList<QByteArray> lines = request->left(headEnd).split('\n');
            const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
            Request parsed{requestLine.size() > 1 ? requestLine[1] : QByteArray(), {}, {}};
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    parsed.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = parsed.headers.value("content-length", "0").toLongLong();
            if (request->size() - headEnd - 4 < length)
                return;
            parsed.body = request->mid(headEnd + 4, length);
            *answered = true;
            m_requests << parsed;
            const Response& response = responseFor(parsed.path);
            if (response.delay.count() > 0)
                QTimer::singleShot(response.delay, socket,
                                   [this, socket, parsed] { serve(socket, responseFor(parsed.path), parsed); });
            else
                serve(socket, response, parsed);
        });
    }
}

const LoopbackHttpServer::Response& LoopbackHttpServer::responseFor(const QByteArray& path) const
{
    const auto it = m_responses.find(path);
    return it == m_responses.end() ? m_response : *it;
}

QList<QByteArray> LoopbackHttpServer::requestedPaths() const
{
    QList<QByteArray> paths;
    for (const Request& request : m_requests)
        paths << request.path;
    return paths;
}

namespace {

// The first byte a range request asks for, when the response may answer it.
std::optional<qsizetype> rangeStart(const LoopbackHttpServer::Response& r,
                                    const LoopbackHttpServer::Request& request)
{
    const QByteArray range = request.headers.value("range");
    if (!r.honourRanges || r.status != 200 || !range.startsWith("bytes=") || !range.endsWith('-'))
        return std::nullopt;
    bool ok = false;
    const qsizetype first = range.mid(6, range.size() - 7).toLongLong(&ok);
    if (!ok || first >= r.body.size())
        return std::nullopt;
    if (request.headers.contains("if-range")) {
        const QByteArray ifRange = request.headers.value("if-range");
        const bool matches = std::any_of(r.headers.begin(), r.headers.end(), [&ifRange](const auto& header) {
            const QByteArray name = header.first.toLower();
            return (name == "etag" || name == "last-modified") && header.second == ifRange;
        });
        if (!matches)
            return std::nullopt;
    }
    return first;
}

} // namespace

void LoopbackHttpServer::serve(QTcpSocket* socket, const Response& r, const Request& request)
{
    const std::optional<qsizetype> first = rangeStart(r, request);
    const QByteArray body = first ? r.body.mid(*first) : r.body;
    QByteArray head = first ? QByteArray("HTTP/1.1 206 Partial Content\r\n")
                            : "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\n";
    for (const auto& [name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    if (first)
        head += "Content-Range: bytes " + QByteArray::number(*first) + '-' + QByteArray::number(r.body.size() - 1)
            + '/' + QByteArray::number(r.body.size()) + "\r\n";
    if (r.announceLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (r.ending == Ending::headOnly)
        return;
    socket->write(r.ending == Ending::complete ? body : body.left(body.size() / 2));
    if (r.ending != Ending::stallHalfway)
        socket->disconnectFromHost();
}

void LoopbackHttpServer::sendMore(const QByteArray& bytes)
{
    for (const auto& socket : m_sockets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            socket->write(bytes);
    }
}
