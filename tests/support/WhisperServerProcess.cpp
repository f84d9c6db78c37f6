#include "WhisperServerProcess.h"

#include <QTcpServer>
#include <QTcpSocket>

WhisperServerProcess::WhisperServerProcess(const QString& server, const QString& model, int threads)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    m_port = probe.serverPort();
    probe.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(server, {QStringLiteral("--model"), model, QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--threads"),
                             QString::number(threads)});
}

WhisperServerProcess::~WhisperServerProcess() { stop(); }

bool WhisperServerProcess::waitUntilListening()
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

QString WhisperServerProcess::address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

void WhisperServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished();
}
