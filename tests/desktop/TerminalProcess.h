#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

// An xterm in front whose shell writes every byte the terminal sends it
// (raw mode, no echo) to a file: what a program in the terminal would read.
class TerminalProcess {
public:
    TerminalProcess();
    ~TerminalProcess();
    TerminalProcess(const TerminalProcess&) = delete;
    TerminalProcess& operator=(const TerminalProcess&) = delete;

    // Starts xterm and waits until its shell listens and its window is active.
    bool start();
    // Everything the terminal has sent to its program so far.
    QByteArray received() const;
    bool waitForReceived(const QByteArray& expected, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // The X window of the terminal, once started.
    unsigned long window() const { return m_window; }

private:
    QTemporaryDir m_dir;
    QString m_inputFile;
    QProcess m_process;
    unsigned long m_window = 0;
};
