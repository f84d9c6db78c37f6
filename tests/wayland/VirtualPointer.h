#pragma once

#include <QPoint>
#include <QSize>

struct wl_display;
struct wl_registry;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

// A pointer device added to the compositor's seat on a connection of its
// own, which clicks where the test says. Made before the program that is
// clicked starts, so that its windows already see a pointer on the seat.
class VirtualPointer {
public:
    VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;
    ~VirtualPointer();

    bool isAvailable() const { return m_pointer != nullptr; }
    // Positions on a screen of `screen` at the layout's origin.
    void moveTo(QPoint at, QSize screen);
    // A left click where the pointer is.
    void click();

private:
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    zwlr_virtual_pointer_manager_v1* m_manager = nullptr;
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
};
