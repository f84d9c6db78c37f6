#include "WaylandConnection.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QSocketNotifier>
#include <QStringList>

#include <wayland-client.h>

#include <string_view>

WaylandConnection::WaylandConnection(QObject* parent)
    : QObject(parent)
{
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return;
    static const wl_registry_listener listener{.global = &WaylandConnection::global,
                                               .global_remove = &WaylandConnection::globalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    wl_display_roundtrip(m_display);
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WaylandConnection::dispatch);
}

WaylandConnection::~WaylandConnection()
{
    delete m_notifier;
    if (m_layerShell)
        zwlr_layer_shell_v1_destroy(m_layerShell);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    if (m_virtualKeyboard)
        zwp_virtual_keyboard_manager_v1_destroy(m_virtualKeyboard);
    if (m_dataControl)
        zwlr_data_control_manager_v1_destroy(m_dataControl);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
}

void WaylandConnection::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                               std::uint32_t version)
{
    auto* self = static_cast<WaylandConnection*>(data);
    self->m_interfaces.append(QString::fromLatin1(interface));
    const std::string_view id(interface);
    if (id == wl_seat_interface.name && !self->m_seat) {
        self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (id == zwlr_data_control_manager_v1_interface.name && !self->m_dataControl) {
        // Version 1 has all we need; the primary selection stays untouched.
        self->m_dataControl = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    } else if (id == zwp_virtual_keyboard_manager_v1_interface.name && !self->m_virtualKeyboard) {
        self->m_virtualKeyboard = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (id == wl_compositor_interface.name && !self->m_compositor && version >= 4) {
        // Version 4 damages in buffer pixels.
        self->m_compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (id == wl_shm_interface.name && !self->m_shm) {
        self->m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (id == zwlr_layer_shell_v1_interface.name && !self->m_layerShell) {
        self->m_layerShell
            = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    }
}

void WaylandConnection::globalRemove(void*, wl_registry*, std::uint32_t)
{
}

bool WaylandConnection::offers(const char* interfaceName) const
{
    return m_interfaces.contains(QString::fromLatin1(interfaceName));
}

void WaylandConnection::flush()
{
    if (m_display)
        wl_display_flush(m_display);
}

bool WaylandConnection::roundtrip()
{
    if (!m_display || wl_display_roundtrip(m_display) < 0)
        return false;
    // The round trip may have read events behind its answer (another
    // program asking for our clipboard): the socket then no longer wakes
    // the loop for them, so they are handled now.
    wl_display_dispatch_pending(m_display);
    return true;
}

void WaylandConnection::dispatch()
{
    if (wl_display_dispatch(m_display) < 0) {
        // The compositor is gone: nothing more will come.
        m_notifier->setEnabled(false);
        return;
    }
    wl_display_flush(m_display);
}
