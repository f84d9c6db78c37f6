#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A window as the accessibility bus reports it.
struct AtspiWindow {
    // The same for the window's whole life: from its application's bus name
    // and its object path.
    std::uint64_t id = 0;
    qint64 processIdentifier = 0;
    // The application's name on the bus: for most programs the name of
    // their executable or desktop file ("gnome-terminal-server", "konsole").
    QString applicationName;

    friend bool operator==(const AtspiWindow&, const AtspiWindow&) = default;
};

// The process's one connection to the desktop's accessibility bus (AT-SPI)
// and the thread that runs it. AT-SPI keeps its state in globals that cannot
// be set up twice in a process, so the session starts with its first user
// and lasts until the process ends. Every AT-SPI call runs on the session's
// thread with a short time-out, so a hung application never blocks a caller.
class AtspiSession {
public:
    static AtspiSession& instance();

    // Runs job with the caret of the focused object, on the session's thread.
    void requestCaret(std::function<void(std::optional<QRect>)> job);

    // The window whose application last said it became active and has not
    // said otherwise since; none while the window in front exposes nothing
    // on the bus. Never waits for the bus.
    std::optional<AtspiWindow> activeWindow() const;

    // Limit of one call into another application.
    static constexpr int callTimeoutMs = 300;
    // Set in every AtspiWindow id, so that none equals an X11 window's id
    // (those fit in 32 bits).
    static constexpr std::uint64_t windowIdBit = std::uint64_t{1} << 63;

private:
    class Worker;

    AtspiSession();
    void setActiveWindow(std::optional<AtspiWindow> window);
    // Whether it was the active window.
    bool clearActiveWindow(std::uint64_t id);

    mutable std::mutex m_mutex;
    std::optional<AtspiWindow> m_activeWindow;
    Worker* m_worker;
};
