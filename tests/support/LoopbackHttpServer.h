#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// A minimal HTTP/1.1 server on 127.0.0.1 (or HTTPS with the given TLS
// configuration) for network client tests: a request
// gets the response scripted for its path, or else the one for every path.
// A response that honours ranges answers "Range: bytes=N-" with 206 and the
// bytes from N, unless an If-Range differs from its ETag (or Last-Modified)
// header; the ending then applies to those bytes.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(LoopbackHttpServer)

public:
    enum class Ending {
        complete,     // the whole body, then the connection closes
        dropHalfway,  // half the body, then the connection closes
        stallHalfway, // half the body, then nothing while the connection stays open
        headOnly,     // the head, then what sendMore() sends, while the connection stays open
    };
    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray contentType = "application/octet-stream";
        QByteArray body;
        bool announceLength = true;
        Ending ending = Ending::complete;
        // Real time before the answer starts (a slow server).
        std::chrono::milliseconds delay{0};
        // Further header lines, such as a redirect's Location or an ETag.
        QList<std::pair<QByteArray, QByteArray>> headers{};
        bool honourRanges = false;
    };
    struct Request {
        QByteArray path;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        // As far as Content-Length announced it.
        QByteArray body;
    };

    explicit LoopbackHttpServer(std::optional<QSslConfiguration> tls = std::nullopt);
    ~LoopbackHttpServer() override;

    QUrl url() const;
    void setResponse(Response response) { m_response = std::move(response); }
    // The response for one path only (as requested, e.g. "/models/x.bin").
    void setResponse(const QByteArray& path, Response response) { m_responses[path] = std::move(response); }
    QList<QByteArray> requestedPaths() const;
    QList<Request> requests() const { return m_requests; }
    // Writes bytes to every open connection.
    void sendMore(const QByteArray& bytes);

private:
    void accept();
    void serve(QTcpSocket* socket, const Response& response, const Request& request);
    const Response& responseFor(const QByteArray& path) const;

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    Response m_response;
    QMap<QByteArray, Response> m_responses;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};
