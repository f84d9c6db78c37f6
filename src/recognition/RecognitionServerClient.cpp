#include "RecognitionServerClient.h"

#include "RecognitionServerAddress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSampleRate = 16000;
// A transcript is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaximumAnswer = 1024 * 1024;

// A key that would break the request's header lines.
bool isUsableKey(const QString& key)
{
    return std::ranges::all_of(key, [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

QHttpPart field(const QByteArray& name, const QByteArray& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + "\""));
    part.setBody(value);
    return part;
}

QString httpProblem(int status)
{
    if (status == 401 || status == 403)
        return QStringLiteral("Der Server hat den API-Schlüssel abgelehnt (HTTP %1).").arg(status);
    return QStringLiteral("Der Server meldet einen Fehler (HTTP %1).").arg(status);
}

QString networkProblem(QNetworkReply::NetworkError error, bool timedOut, bool tlsRefused)
{
    if (timedOut)
        return QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
    if (tlsRefused)
        return QStringLiteral("Das Zertifikat des Servers ist nicht vertrauenswürdig.");
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Der Server hat die Verbindung abgelehnt.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Der Server wurde nicht gefunden.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Das Zertifikat des Servers ist nicht vertrauenswürdig.");
    default:
        return QStringLiteral("Keine Verbindung zum Server.");
    }
}

} // namespace

RecognitionServerClient::RecognitionServerClient(RecognitionServer server, QString apiKey)
    : m_server(std::move(server))
    , m_apiKey(std::move(apiKey))
{
}

std::chrono::milliseconds RecognitionServerClient::timeoutFor(std::size_t sampleCount)
{
    return std::chrono::milliseconds(3000) + std::chrono::milliseconds(sampleCount * 1000 / kSampleRate);
}

QByteArray RecognitionServerClient::wav(std::span<const float> samples)
{
    const auto dataBytes = quint32(samples.size() * 2);
    QByteArray bytes;
    bytes.reserve(qsizetype(44 + dataBytes));
    const auto u32 = [&bytes](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 4);
    };
    const auto u16 = [&bytes](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 2);
    };
    bytes.append("RIFF");
    u32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    bytes.append("data");
    u32(dataBytes);
    for (const float sample : samples)
        u16(quint16(qint16(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f))));
    return bytes;
}

QUrl RecognitionServerClient::endpoint(const QUrl& base, RecognitionServerProtocol protocol)
{
    QUrl url = base;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (protocol == RecognitionServerProtocol::whisperCpp)
        path += QStringLiteral("/inference");
    else
        path += path.endsWith(QLatin1String("/v1")) ? QStringLiteral("/audio/transcriptions")
                                                     : QStringLiteral("/v1/audio/transcriptions");
    url.setPath(path);
    return url;
}

RecognitionServerClient::Outcome RecognitionServerClient::transcribe(std::span<const float> samples,
                                                                     const QString& language, const QString& prompt,
                                                                     std::chrono::milliseconds timeout) const
{
    const RecognitionServerAddress::Check address = RecognitionServerAddress::check(m_server.address);
    if (!address.problem.isEmpty())
        return {.text = std::nullopt, .problem = address.problem, .roundTrip = {}};
    if (address.unencrypted) {
        if (QString problem = RecognitionServerAddress::resolvedProblem(address.url); !problem.isEmpty())
            return {.text = std::nullopt, .problem = std::move(problem), .roundTrip = {}};
    }

    if (!isUsableKey(m_apiKey))
        return {.text = std::nullopt,
                .problem = QStringLiteral("Der API-Schlüssel enthält Zeichen, die kein Server annimmt."),
                .roundTrip = {}};

    QNetworkRequest request(endpoint(address.url, m_server.protocol));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!m_apiKey.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_apiKey.toUtf8());
    if (!m_server.certificateFile.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> certificates = QSslCertificate::fromPath(m_server.certificateFile, QSsl::Pem);
        if (certificates.isEmpty())
            certificates = QSslCertificate::fromPath(m_server.certificateFile, QSsl::Der);
        if (certificates.isEmpty())
            return {.text = std::nullopt,
                    .problem = QStringLiteral("Die Zertifikatsdatei des Servers kann nicht gelesen werden."),
                    .roundTrip = {}};
        tls.addCaCertificates(certificates);
        request.setSslConfiguration(tls);
    }

    QHttpMultiPart form(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"file\"; filename=\"dictation.wav\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("audio/wav"));
    file.setBody(wav(samples));
    form.append(file);
    if (m_server.protocol == RecognitionServerProtocol::openAI)
        form.append(field("model", (m_server.model.isEmpty() ? QStringLiteral("whisper-1") : m_server.model).toUtf8()));
    form.append(field("language", language.toUtf8()));
    if (!prompt.isEmpty())
        form.append(field("prompt", prompt.toUtf8()));
    form.append(field("response_format", "json"));
    form.append(field("temperature", "0"));

    QNetworkAccessManager network;
    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = network.post(request, &form);
    bool timedOut = false;
    bool tlsRefused = false;
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&tlsRefused] { tlsRefused = true; });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&tooLarge, reply](qint64 received) {
        if (received <= kMaximumAnswer || tooLarge)
            return;
        tooLarge = true;
        reply->abort();
    });
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeout);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    const std::chrono::milliseconds roundTrip(clock.elapsed());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // An aborted reply is closed and has nothing to read.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    tooLarge = tooLarge || body.size() > kMaximumAnswer;
    delete reply;
    if (!timedOut && status.isValid() && (status.toInt() < 200 || status.toInt() >= 300))
        return {.text = std::nullopt, .problem = httpProblem(status.toInt()), .roundTrip = roundTrip};
    if (error != QNetworkReply::NoError && !tooLarge)
        return {.text = std::nullopt, .problem = networkProblem(error, timedOut, tlsRefused), .roundTrip = roundTrip};
    const QJsonDocument json = QJsonDocument::fromJson(body);
    const QJsonValue text = json.object().value(QLatin1String("text"));
    if (tooLarge || !json.isObject() || !text.isString())
        return {.text = std::nullopt,
                .problem = QStringLiteral("Der Server hat keine verständliche Antwort geschickt."),
                .roundTrip = roundTrip};
    return {.text = text.toString(), .problem = {}, .roundTrip = roundTrip};
}
