#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// whisper.cpp's own recognition server (the program at `server`) on a free
// loopback port with the given model, as a user runs it for Talvinko.
class WhisperServerProcess {
public:
    WhisperServerProcess(const QString& server, const QString& model, int threads = 1);
    ~WhisperServerProcess();
    WhisperServerProcess(const WhisperServerProcess&) = delete;
    WhisperServerProcess& operator=(const WhisperServerProcess&) = delete;

    // Until it accepts connections (true), or ends (it says nothing on a
    // pipe before it exits: its output is buffered).
    bool waitUntilListening();
    // "http://127.0.0.1:<port>"
    QString address() const;
    void stop();
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_output;
};
