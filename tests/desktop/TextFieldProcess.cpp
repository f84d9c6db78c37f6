#include "TextFieldProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

TextFieldProcess::TextFieldProcess()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
}

TextFieldProcess::~TextFieldProcess() { stop(); }

bool TextFieldProcess::start(const QString& title)
{
    m_process.start(QStringLiteral(TALVINKO_TEXT_FIELD_HELPER), {title});
    if (!m_process.waitForStarted(5000))
        return false;
    return pollUntil([this] { return m_window != 0 && m_active; }, std::chrono::seconds(10));
}

void TextFieldProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    send(QStringLiteral("quit"));
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void TextFieldProcess::send(const QString& command)
{
    m_process.write((command + '\n').toUtf8());
    m_process.waitForBytesWritten(1000);
}

bool TextFieldProcess::waitForText(const QString& expected, std::chrono::milliseconds timeout)
{
    return pollUntil([&] { return m_text == expected; }, timeout);
}

QString TextFieldProcess::waitForLine(const QString& prefix, std::chrono::milliseconds timeout)
{
    QString found;
    pollUntil(
        [&] {
            while (m_consumed < m_lines.size()) {
                const QString& line = m_lines.at(m_consumed++);
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

bool TextFieldProcess::waitForActive(std::chrono::milliseconds timeout)
{
    return pollUntil([this] { return m_active; }, timeout);
}

bool TextFieldProcess::pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (condition())
            return true;
        if (clock.elapsed() > timeout.count())
            return false;
        QThread::msleep(2);
    }
}

void TextFieldProcess::readOutput()
{
    m_buffer.append(m_process.readAllStandardOutput());
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end));
        m_buffer.remove(0, end + 1);
        m_lines.append(line);
        if (line.startsWith(QLatin1String("TEXT:"))) {
            m_text = line.mid(5);
        } else if (line.startsWith(QLatin1String("ACTIVE "))) {
            m_active = line.endsWith('1');
        } else if (line.startsWith(QLatin1String("READY "))) {
            static const QRegularExpression ready(QStringLiteral("pid=(\\d+) window=0x([0-9a-f]+)"));
            const auto match = ready.match(line);
            m_pid = match.captured(1).toLongLong();
            m_window = match.captured(2).toULongLong(nullptr, 16);
        }
    }
}
