#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Ends the program on SIGTERM and SIGINT (a session logout, Ctrl+C) the way
// "Beenden" does, from the event loop: the signal handler only writes a
// byte to a socket pair that a notifier reads on the main thread. One per
// process.
class QuitOnSignal final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuitOnSignal)

public:
    explicit QuitOnSignal(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitOnSignal() override;

    // False when the signals could not be taken over.
    bool isInstalled() const { return m_notifier != nullptr; }

private:
    std::function<void()> m_quit;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
