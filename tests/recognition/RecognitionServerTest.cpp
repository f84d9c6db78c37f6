#include "LoopbackHttpServer.h"
#include "recognition/RecognitionServerAddress.h"
#include "recognition/RecognitionServerClient.h"
#include "recognition/RoutedRecognizer.h"

#include <QFile>
#include <QtEndian>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One second of a quiet tone, as a dictation hands it over.
std::vector<float> clip()
{
    std::vector<float> samples(16000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % 40 < 20) ? 0.25f : -0.25f;
    return samples;
}

// The value of one field of a multipart form body.
QByteArray formField(const QByteArray& body, const QByteArray& name)
{
    const qsizetype at = body.indexOf("name=\"" + name + "\"");
    if (at < 0)
        return {};
    const qsizetype start = body.indexOf("\r\n\r\n", at) + 4;
    return body.mid(start, body.indexOf("\r\n--", start) - start);
}

LoopbackHttpServer::Response reply(const QByteArray& contentType, const QByteArray& body,
                                   LoopbackHttpServer::Ending ending = LoopbackHttpServer::Ending::complete)
{
    LoopbackHttpServer::Response response;
    response.contentType = contentType;
    response.body = body;
    response.ending = ending;
    return response;
}

LoopbackHttpServer::Response redirect(const QByteArray& location)
{
    LoopbackHttpServer::Response response;
    response.status = 307;
    response.reason = "Temporary Redirect";
    response.headers = {{"Location", location}};
    return response;
}

LoopbackHttpServer::Response json(const QByteArray& body, int status = 200, const QByteArray& reason = "OK")
{
    return {.status = status, .reason = reason, .contentType = "application/json", .body = body};
}

RecognitionServer serverAt(const QUrl& url, RecognitionServerProtocol protocol)
{
    QUrl base = url;
    base.setPath({});
    return {.enabled = true, .address = base.toString(), .protocol = protocol, .model = {}, .certificateFile = {}};
}

class FakeLocal final : public SpeechRecognizer {
public:
    bool loaded = true;
    mutable std::atomic<int> transcriptions{0};

    bool modelExists(WhisperModel) const override { return loaded; }
    std::optional<WhisperError> loadModel(WhisperModel) override { return std::nullopt; }
    bool isModelLoaded() const override { return loaded; }
    std::optional<QString> transcribe(std::span<const float>, const QStringList&) const override
    {
        ++transcriptions;
        return QStringLiteral("Lokal erkannt.");
    }
};

TEST(RecognitionServerAddress, HttpsAlwaysPlainHttpOnlyNearby)
{
    struct Case {
        const char* address;
        bool usable;
        bool unencrypted;
    };
    const Case cases[] = {
        {"https://gpu-box.example.org:8443", true, false},
        {"https://203.0.113.7", true, false},
        {"http://127.0.0.1:8080", true, true},
        {"http://[::1]:8080", true, true},
        {"http://localhost:8080", true, true},
        {"http://192.168.1.20:8080", true, true},
        {"http://10.0.0.5", true, true},
        {"http://172.20.1.1", true, true},
        {"http://100.100.1.1", true, true},
        {"http://[fd12::5]:8080", true, true},
        {"http://169.254.10.10", true, true},
        // A name is resolved before each request and refused then if public.
        {"http://gpu-box.lan:8080", true, true},
        {"http://203.0.113.7:8080", false, false},
        {"http://172.32.0.1", false, false},
        {"http://[2001:db8::1]", false, false},
        {"ftp://192.168.1.20", false, false},
        {"https://user:secret@gpu-box.lan", false, false},
        {"gpu-box", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const RecognitionServerAddress::Check check = RecognitionServerAddress::check(QString::fromUtf8(c.address));
        EXPECT_EQ(check.url.isValid(), c.usable);
        EXPECT_EQ(check.problem.isEmpty(), c.usable);
        EXPECT_EQ(check.unencrypted, c.unencrypted);
    }
}

TEST(RecognitionServerClient, EndpointsAndTimeOut)
{
    const QUrl base(QStringLiteral("https://box:9000"));
    EXPECT_EQ(RecognitionServerClient::endpoint(base, RecognitionServerProtocol::whisperCpp),
              QUrl(QStringLiteral("https://box:9000/inference")));
    EXPECT_EQ(RecognitionServerClient::endpoint(base, RecognitionServerProtocol::openAI),
              QUrl(QStringLiteral("https://box:9000/v1/audio/transcriptions")));
    EXPECT_EQ(RecognitionServerClient::endpoint(QUrl(QStringLiteral("https://box/whisper/v1/")),
                                                RecognitionServerProtocol::openAI),
              QUrl(QStringLiteral("https://box/whisper/v1/audio/transcriptions")));
    EXPECT_EQ(RecognitionServerClient::timeoutFor(0), 3000ms);
    EXPECT_EQ(RecognitionServerClient::timeoutFor(16000 * 10), 13000ms);
}

TEST(RecognitionServerClient, WavIsSixteenKilohertzMonoPcm)
{
    const std::vector<float> samples{0.0f, 1.0f, -1.0f, 2.0f};
    const QByteArray wav = RecognitionServerClient::wav(samples);
    ASSERT_EQ(wav.size(), 44 + 8);
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 22), 1);      // channels
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 16000u); // rate
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 16);     // bits
    EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 46), 32767);
    EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 48), -32767);
    EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 50), 32767); // clipped
}

TEST(RecognitionServerClient, OpenAIStyleRequestCarriesFieldsPromptAndBearerKey)
{
    LoopbackHttpServer server;
    server.setResponse(json(R"({"text": "Wir deployen heute nach Kubernetes."})"));
    RecognitionServer settings = serverAt(server.url(), RecognitionServerProtocol::openAI);
    settings.model = QStringLiteral("whisper-large-v3");
    const std::vector<float> samples = clip();
    const RecognitionServerClient::Outcome outcome
        = RecognitionServerClient(settings, QStringLiteral("sk-test-123"))
              .transcribe(samples, QStringLiteral("de"), QStringLiteral("Kubernetes, Grafana"), 10s);
    EXPECT_EQ(outcome.text, QStringLiteral("Wir deployen heute nach Kubernetes."));
    EXPECT_TRUE(outcome.problem.isEmpty());

    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackHttpServer::Request request = server.requests().front();
    EXPECT_EQ(request.path, QByteArray("/v1/audio/transcriptions"));
    EXPECT_EQ(request.headers.value("authorization"), QByteArray("Bearer sk-test-123"));
    EXPECT_TRUE(request.headers.value("content-type").startsWith("multipart/form-data"));
    EXPECT_EQ(formField(request.body, "model"), QByteArray("whisper-large-v3"));
    EXPECT_EQ(formField(request.body, "language"), QByteArray("de"));
    EXPECT_EQ(formField(request.body, "prompt"), QByteArray("Kubernetes, Grafana"));
    EXPECT_EQ(formField(request.body, "response_format"), QByteArray("json"));
    EXPECT_EQ(formField(request.body, "file"), RecognitionServerClient::wav(samples));
}

TEST(RecognitionServerClient, WhisperCppRequestWithoutKeyHasNoAuthorization)
{
    LoopbackHttpServer server;
    server.setResponse(json(R"({"text": " Hallo Welt."})"));
    const RecognitionServerClient::Outcome outcome
        = RecognitionServerClient(serverAt(server.url(), RecognitionServerProtocol::whisperCpp), {})
              .transcribe(clip(), QStringLiteral("de"), {}, 10s);
    EXPECT_EQ(outcome.text, QStringLiteral(" Hallo Welt."));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().path, QByteArray("/inference"));
    EXPECT_FALSE(server.requests().front().headers.contains("authorization"));
    EXPECT_EQ(formField(server.requests().front().body, "language"), QByteArray("de"));
    EXPECT_FALSE(server.requests().front().body.contains("name=\"model\""));
    EXPECT_FALSE(server.requests().front().body.contains("name=\"prompt\""));
}

TEST(RecognitionServerClient, FailuresGiveAGermanReasonAndNoText)
{
    struct Case {
        const char* name;
        LoopbackHttpServer::Response response;
        const char* problem;
        std::chrono::milliseconds timeout = 10s;
    };
    const Case cases[] = {
        {"401", json(R"({"error": "invalid key"})", 401, "Unauthorized"),
         "Der Server hat den API-Schlüssel abgelehnt (HTTP 401)."},
        {"500", json(R"({"error": "out of memory"})", 500, "Internal Server Error"),
         "Der Server meldet einen Fehler (HTTP 500)."},
        {"redirect", redirect("http://203.0.113.7/"),
         "Der Server meldet einen Fehler (HTTP 307)."},
        {"html", reply("text/html", "<html><body>Welcome to nginx!</body></html>"),
         "Der Server hat keine verständliche Antwort geschickt."},
        {"json without text", json(R"({"error": "failed to read audio"})"),
         "Der Server hat keine verständliche Antwort geschickt."},
        {"text not a string", json(R"({"text": 42})"), "Der Server hat keine verständliche Antwort geschickt."},
        {"endless answer", json("{\"text\": \"" + QByteArray(3 * 1024 * 1024, 'a') + "\"}"),
         "Der Server hat keine verständliche Antwort geschickt."},
        {"cut off", reply("application/json", R"({"text": "abc"})", LoopbackHttpServer::Ending::dropHalfway),
         "Keine Verbindung zum Server."},
        {"no answer", reply("application/json", R"({"text": "zu spät"})", LoopbackHttpServer::Ending::headOnly),
         "Der Server hat nicht rechtzeitig geantwortet.", 300ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        server.setResponse(c.response);
        const RecognitionServerClient::Outcome outcome
            = RecognitionServerClient(serverAt(server.url(), RecognitionServerProtocol::openAI), {})
                  .transcribe(clip(), QStringLiteral("de"), {}, c.timeout);
        EXPECT_FALSE(outcome.text);
        EXPECT_EQ(outcome.problem, QString::fromUtf8(c.problem));
    }
}

TEST(RecognitionServerClient, RefusedConnection)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    const RecognitionServer server{.enabled = true,
                                   .address = QStringLiteral("http://127.0.0.1:%1").arg(port),
                                   .protocol = RecognitionServerProtocol::whisperCpp,
                                   .model = {},
                                   .certificateFile = {}};
    const RecognitionServerClient::Outcome outcome
        = RecognitionServerClient(server, {}).transcribe(clip(), QStringLiteral("de"), {}, 10s);
    EXPECT_FALSE(outcome.text);
    EXPECT_EQ(outcome.problem, QStringLiteral("Der Server hat die Verbindung abgelehnt."));
}

TEST(RecognitionServerClient, KeyThatWouldBreakTheHeaderIsNeverSent)
{
    LoopbackHttpServer server;
    server.setResponse(json(R"({"text": "x"})"));
    for (const QString& key : {QStringLiteral("sk-1\r\nX-Injected: 1"), QStringLiteral("sk 1"), QStringLiteral("schlüssel")}) {
        const RecognitionServerClient::Outcome outcome
            = RecognitionServerClient(serverAt(server.url(), RecognitionServerProtocol::openAI), key)
                  .transcribe(clip(), QStringLiteral("de"), {}, 10s);
        EXPECT_FALSE(outcome.text);
        EXPECT_EQ(outcome.problem, QStringLiteral("Der API-Schlüssel enthält Zeichen, die kein Server annimmt."));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(RecognitionServerClient, PublicPlainHttpIsNeverContacted)
{
    const RecognitionServer server{.enabled = true,
                                   .address = QStringLiteral("http://203.0.113.7:8080"),
                                   .protocol = RecognitionServerProtocol::whisperCpp,
                                   .model = {},
                                   .certificateFile = {}};
    const RecognitionServerClient::Outcome outcome
        = RecognitionServerClient(server, {}).transcribe(clip(), QStringLiteral("de"), {}, 10s);
    EXPECT_FALSE(outcome.text);
    EXPECT_TRUE(outcome.problem.startsWith(QStringLiteral("Unverschlüsseltes http")));
    EXPECT_EQ(outcome.roundTrip, 0ms);
}

QSslConfiguration selfSignedServer()
{
    QFile certificate(QStringLiteral(TALVINKO_TEST_CERTIFICATE));
    QFile key(QStringLiteral(TALVINKO_TEST_CERTIFICATE_KEY));
    EXPECT_TRUE(certificate.open(QIODevice::ReadOnly));
    EXPECT_TRUE(key.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificate.readAll(), QSsl::Pem));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

TEST(RecognitionServerClient, SelfSignedCertificateOnlyWhenChosenAsFile)
{
    LoopbackHttpServer server(selfSignedServer());
    server.setResponse(json(R"({"text": "Sicher angekommen."})"));
    RecognitionServer settings = serverAt(server.url(), RecognitionServerProtocol::openAI);

    const RecognitionServerClient::Outcome untrusted
        = RecognitionServerClient(settings, QStringLiteral("sk-secret")).transcribe(clip(), QStringLiteral("de"), {}, 10s);
    EXPECT_FALSE(untrusted.text);
    EXPECT_EQ(untrusted.problem, QStringLiteral("Das Zertifikat des Servers ist nicht vertrauenswürdig."));
    // The key never went over a connection the client did not trust.
    EXPECT_TRUE(server.requests().isEmpty());

    settings.certificateFile = QStringLiteral(TALVINKO_TEST_CERTIFICATE);
    const RecognitionServerClient::Outcome trusted
        = RecognitionServerClient(settings, QStringLiteral("sk-secret")).transcribe(clip(), QStringLiteral("de"), {}, 10s);
    EXPECT_EQ(trusted.text, QStringLiteral("Sicher angekommen."));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(RoutedRecognizer, LocalUnlessTheServerIsChosen)
{
    LoopbackHttpServer server;
    server.setResponse(json(R"({"text": "Vom Server."})"));
    auto local = std::make_shared<FakeLocal>();
    RoutedRecognizer recognizer(local);
    const std::vector<float> samples = clip();

    EXPECT_EQ(recognizer.transcribe(samples, {}), QStringLiteral("Lokal erkannt."));
    EXPECT_TRUE(server.requests().isEmpty());

    RecognitionServer settings = serverAt(server.url(), RecognitionServerProtocol::whisperCpp);
    settings.enabled = false;
    recognizer.setServer(settings, {});
    EXPECT_EQ(recognizer.transcribe(samples, {}), QStringLiteral("Lokal erkannt."));
    EXPECT_TRUE(server.requests().isEmpty());

    EXPECT_EQ(RoutedRecognizer::inUseNote(settings), QString());
    settings.enabled = true;
    EXPECT_EQ(RoutedRecognizer::inUseNote(settings), QStringLiteral("Erkennung auf dem Server 127.0.0.1"));
    recognizer.setServer(settings, {});
    EXPECT_EQ(recognizer.transcribe(samples, {QStringLiteral("Talvinko")}), QStringLiteral("Vom Server."));
    EXPECT_EQ(local->transcriptions, 2);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(formField(server.requests().front().body, "prompt").isEmpty());
}

TEST(RoutedRecognizer, FailingServerFallsBackToTheLocalModel)
{
    LoopbackHttpServer server;
    server.setResponse(json(R"({"error": "busy"})", 503, "Service Unavailable"));
    auto local = std::make_shared<FakeLocal>();
    RoutedRecognizer recognizer(local);
    QStringList notices;
    recognizer.setNoticeHandler([&notices](const QString& notice) { notices << notice; });
    recognizer.setServer(serverAt(server.url(), RecognitionServerProtocol::whisperCpp), {});

    EXPECT_EQ(recognizer.transcribe(clip(), {}), QStringLiteral("Lokal erkannt."));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Server nicht erreichbar – lokal erkannt")});
}

TEST(RoutedRecognizer, WithoutALocalModelTheFailureIsTold)
{
    LoopbackHttpServer server;
    server.setResponse(reply("text/html", "<html>Bad Gateway</html>"));
    auto local = std::make_shared<FakeLocal>();
    local->loaded = false;
    RoutedRecognizer recognizer(local);
    EXPECT_FALSE(recognizer.isModelLoaded());
    QStringList notices;
    recognizer.setNoticeHandler([&notices](const QString& notice) { notices << notice; });
    recognizer.setServer(serverAt(server.url(), RecognitionServerProtocol::whisperCpp), {});
    // The server recognises even while no local model could be loaded.
    EXPECT_TRUE(recognizer.isModelLoaded());

    EXPECT_FALSE(recognizer.transcribe(clip(), {}));
    EXPECT_EQ(local->transcriptions, 0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.front(), QStringLiteral("Server nicht erreichbar – nicht erkannt: Der Server hat keine "
                                              "verständliche Antwort geschickt."));
}

// Without a local model the recording waits for the user: one more try at
// the server, or given up.
TEST(RoutedRecognizer, WithoutALocalModelTheUserMayRetryOnce)
{
    struct Case {
        const char* name;
        bool retry;
        bool serverBack;
        std::optional<QString> text;
        int requests;
    };
    const Case cases[] = {
        {"dismissed", false, false, std::nullopt, 1},
        {"retried, server back", true, true, QStringLiteral("Doch noch erkannt."), 2},
        {"retried, still failing", true, false, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        server.setResponse(json(R"({"error": "busy"})", 503, "Service Unavailable"));
        auto local = std::make_shared<FakeLocal>();
        local->loaded = false;
        RoutedRecognizer recognizer(local);
        recognizer.setServer(serverAt(server.url(), RecognitionServerProtocol::whisperCpp), {});
        QStringList questions;
        recognizer.setRetryQuestion([&](const QString& problem) {
            questions << problem;
            if (c.serverBack)
                server.setResponse(json(R"({"text": "Doch noch erkannt."})"));
            return c.retry;
        });
        QStringList notices;
        recognizer.setNoticeHandler([&notices](const QString& notice) { notices << notice; });

        EXPECT_EQ(recognizer.transcribe(clip(), {}), c.text);
        EXPECT_EQ(questions, QStringList{QStringLiteral("Der Server meldet einen Fehler (HTTP 503).")});
        EXPECT_EQ(server.requests().size(), c.requests);
        // Told once: the failure, or that the server answers again.
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.front().isEmpty(), c.text.has_value());
    }
}

TEST(RoutedRecognizer, ServerMarkersAreDroppedLikeTheLocalEngines)
{
    LoopbackHttpServer server;
    server.setResponse(json(R"({"text": " [BLANK_AUDIO]"})"));
    RoutedRecognizer recognizer(std::make_shared<FakeLocal>());
    recognizer.setServer(serverAt(server.url(), RecognitionServerProtocol::whisperCpp), {});
    EXPECT_FALSE(recognizer.transcribe(clip(), {}));
}

} // namespace
