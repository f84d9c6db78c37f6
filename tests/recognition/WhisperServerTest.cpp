#include "ForgedModels.h"
#include "TempHome.h"
#include "recognition/RoutedRecognizer.h"
#include "recognition/SpeechEngine.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// whisper.cpp's own recognition server on a loopback port with a forged
// model, as a user runs it for Talvinko.
class WhisperServer {
public:
    explicit WhisperServer(const QString& model)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(TALVINKO_WHISPER_SERVER),
                        {QStringLiteral("--model"), model, QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                         QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--threads"),
                         QStringLiteral("1")});
    }
    ~WhisperServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    WhisperServer(const WhisperServer&) = delete;
    WhisperServer& operator=(const WhisperServer&) = delete;

    // Until it accepts connections, or ends (it says nothing on a pipe
    // before it exits: its output is buffered).
    bool waitUntilListening()
    {
        for (;;) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(-1))
                return true;
            if (m_process.waitForFinished(50) || m_process.state() == QProcess::NotRunning) {
                m_output = m_process.readAll();
                return false;
            }
        }
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    void stop()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_output;
};

class WhisperServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(local->ensureModelsDirectory().has_value());
        ForgedModels::install(ForgedModels::deploy(), local->modelPath(WhisperModel::tiny));
    }

    TempHome home;
    std::shared_ptr<SpeechEngine> local = std::make_shared<SpeechEngine>();
};

// A dictation recognised by the real server; once the server is gone, the
// next one is recognised by the local model, and the tray is told.
TEST_F(WhisperServerTest, DictationThroughTheServerThenLocallyWhenItIsGone)
{
    WhisperServer server(ForgedModels::greeting());
    ASSERT_TRUE(server.waitUntilListening()) << server.output().constData();
    ASSERT_FALSE(local->loadModel(WhisperModel::tiny).has_value());

    RoutedRecognizer recognizer(local);
    QStringList notices;
    recognizer.setNoticeHandler([&notices](const QString& notice) { notices << notice; });
    recognizer.setServer({.enabled = true,
                          .address = server.address(),
                          .protocol = RecognitionServerProtocol::whisperCpp,
                          .model = {},
                          .certificateFile = {}},
                         {});

    EXPECT_EQ(recognizer.transcribe(ForgedModels::audio(2.0), ForgedModels::vocabulary),
              ForgedModels::greetingText);
    EXPECT_TRUE(notices.isEmpty());

    server.stop();
    EXPECT_EQ(recognizer.transcribe(ForgedModels::audio(2.0), ForgedModels::vocabulary), ForgedModels::deployText);
    EXPECT_EQ(notices, QStringList{RoutedRecognizer::fallbackNotice()});
}

// Without a local model, the server alone recognises.
TEST_F(WhisperServerTest, ServerWithoutALocalModel)
{
    WhisperServer server(ForgedModels::greeting());
    ASSERT_TRUE(server.waitUntilListening()) << server.output().constData();
    RoutedRecognizer recognizer(local);
    recognizer.setServer({.enabled = true,
                          .address = server.address(),
                          .protocol = RecognitionServerProtocol::whisperCpp,
                          .model = {},
                          .certificateFile = {}},
                         {});
    EXPECT_FALSE(local->isModelLoaded());
    EXPECT_TRUE(recognizer.isModelLoaded());
    const std::optional<QString> text = recognizer.transcribe(ForgedModels::audio(1.0), {});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->trimmed(), ForgedModels::greetingText);
}

} // namespace
