#pragma once

#include <QObject>
#include <QStringList>

#include <cstdint>

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zwlr_layer_shell_v1;
struct zwlr_data_control_manager_v1;
struct zwp_virtual_keyboard_manager_v1;
class QSocketNotifier;

// A Wayland connection of our own, beside the one Qt keeps for our windows:
// the globals Talvinko uses across windows (the seat, data control, the
// virtual keyboard, and for surfaces of our own the compositor, shared
// memory and the layer shell) are bound here, and its events are dispatched from the
// main loop. Each global is null when the compositor does not offer it.
class WaylandConnection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaylandConnection)

public:
    // Connects to $WAYLAND_DISPLAY; isConnected() tells whether that worked.
    explicit WaylandConnection(QObject* parent = nullptr);
    ~WaylandConnection() override;

    bool isConnected() const { return m_display != nullptr; }
    wl_display* display() const { return m_display; }
    wl_seat* seat() const { return m_seat; }
    zwlr_data_control_manager_v1* dataControlManager() const { return m_dataControl; }
    zwp_virtual_keyboard_manager_v1* virtualKeyboardManager() const { return m_virtualKeyboard; }
    wl_compositor* compositor() const { return m_compositor; }
    wl_shm* sharedMemory() const { return m_shm; }
    zwlr_layer_shell_v1* layerShell() const { return m_layerShell; }
    // Whether the compositor offers a global of this interface name.
    bool offers(const char* interfaceName) const;

    // Sends what was requested; keeps the connection's order.
    void flush();
    // Waits for the compositor to have handled every request sent so far
    // (and dispatches the events that came meanwhile). A local server, no
    // other client: a round trip takes well under a millisecond.
    bool roundtrip();

private:
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void dispatch();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_data_control_manager_v1* m_dataControl = nullptr;
    zwp_virtual_keyboard_manager_v1* m_virtualKeyboard = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    QStringList m_interfaces;
    QSocketNotifier* m_notifier = nullptr;
};
