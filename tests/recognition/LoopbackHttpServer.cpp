#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTimer>

LoopbackHttpServer::LoopbackHttpServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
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
    return QUrl(QStringLiteral("http://127.0.0.1:%1/models").arg(m_server.serverPort()));
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_sockets << socket;
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            if (request->contains("\r\n\r\n"))
                return;
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> requestLine = request->left(request->indexOf("\r\n")).split(' ');
            const QByteArray path = requestLine.size() > 1 ? requestLine[1] : QByteArray();
            m_paths << path;
            const Response& response = responseFor(path);
            if (response.delay.count() > 0)
                QTimer::singleShot(response.delay, socket, [this, socket, path] { serve(socket, responseFor(path)); });
            else
                serve(socket, response);
        });
    }
}

const LoopbackHttpServer::Response& LoopbackHttpServer::responseFor(const QByteArray& path) const
{
    const auto it = m_responses.find(path);
    return it == m_responses.end() ? m_response : *it;
}

void LoopbackHttpServer::serve(QTcpSocket* socket, const Response& r)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\n";
    for (const auto& [name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    if (r.announceLength)
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (r.ending == Ending::headOnly)
        return;
    socket->write(r.ending == Ending::complete ? r.body : r.body.left(r.body.size() / 2));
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
