#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// Runs the text field helper program and follows what it prints.
class TextFieldProcess {
public:
    TextFieldProcess();
    ~TextFieldProcess();

    // Starts the helper and waits until its window is active.
    bool start(const QString& title = QStringLiteral("Talvinko test field"));
    void stop();

    qint64 pid() const { return m_pid; }
    quint64 window() const { return m_window; }
    void send(const QString& command);

    // The field's current text, from the last TEXT line.
    QString text() const { return m_text; }
    bool waitForText(const QString& expected, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits for a line starting with prefix (from now on) and returns it.
    QString waitForLine(const QString& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool isActive() const { return m_active; }
    bool waitForActive(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Runs the event loop until condition holds or the time is up.
    static bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

private:
    void readOutput();

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
    qsizetype m_consumed = 0;
    QString m_text;
    qint64 m_pid = 0;
    quint64 m_window = 0;
    bool m_active = false;
};
