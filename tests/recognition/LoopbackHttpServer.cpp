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
            m_paths << (requestLine.size() > 1 ? requestLine[1] : QByteArray());
            if (m_response.delay.count() > 0)
                QTimer::singleShot(m_response.delay, socket, [this, socket] { serve(socket); });
            else
                serve(socket);
        });
    }
}

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    const Response& r = m_response;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\n";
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
