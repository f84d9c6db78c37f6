#pragma once

#include <functional>

struct _XDisplay;

// An Xlib connection of our own to $DISPLAY (Qt keeps its xcb one to
// itself), closed on destruction.
class X11Connection {
public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    explicit operator bool() const { return m_display != nullptr; }
    _XDisplay* display() const { return m_display; }
    int fileDescriptor() const;
    // Whether the server offers XTest, which every synthetic key needs.
    bool hasXTest() const;

    // Runs `requests` and waits for their replies; false when the server
    // answered any of them with an error (a window that is gone, say)
    // instead of letting Xlib end the process.
    bool withErrorsTrapped(const std::function<void()>& requests) const;

private:
    _XDisplay* m_display = nullptr;
};
