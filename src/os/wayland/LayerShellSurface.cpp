#include "LayerShellSurface.h"

#include "WaylandConnection.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QPainter>
#include <QtGlobal>

#include <wayland-client.h>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

// ARGB8888 in memory is QImage's premultiplied ARGB32 only little-endian.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

namespace {

constexpr std::uint32_t allEdges = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
    | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
// Damage beyond this many rectangles is sent as their bounding rectangle.
constexpr int damageRectangles = 16;

} // namespace

LayerShellSurface::LayerShellSurface(WaylandConnection& connection, Kind kind, QByteArray name)
    : m_connection(connection)
    , m_kind(kind)
    , m_name(std::move(name))
{
}

LayerShellSurface::~LayerShellSurface()
{
    destroySurface();
    for (Buffer& buffer : m_buffers)
        dropBuffer(buffer);
    m_connection.flush();
}

void LayerShellSurface::setPainter(Painter painter)
{
    m_painter = std::move(painter);
}

void LayerShellSurface::setGeometry(QRect rect)
{
    if (rect == m_geometry)
        return;
    m_geometry = rect;
    if (m_kind == Kind::placed && m_layerSurface) {
        applyPlacement();
        wl_surface_commit(m_surface);
        m_connection.flush();
    }
}

void LayerShellSurface::show()
{
    if (m_shown)
        return;
    m_shown = true;
    createSurface();
}

void LayerShellSurface::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    destroySurface();
    m_connection.flush();
}

void LayerShellSurface::update(const QRegion& region)
{
    m_pending += region;
    draw();
}

void LayerShellSurface::createSurface()
{
    if (!m_connection.compositor() || !m_connection.layerShell() || !m_connection.sharedMemory())
        return;
    m_surface = wl_compositor_create_surface(m_connection.compositor());
    // An empty input region: clicks and touches go to the window below.
    wl_region* nothing = wl_compositor_create_region(m_connection.compositor());
    wl_surface_set_input_region(m_surface, nothing);
    wl_region_destroy(nothing);
    // No output named: the compositor puts it on the one in use.
    m_layerSurface = zwlr_layer_shell_v1_get_layer_surface(m_connection.layerShell(), m_surface, nullptr,
                                                           ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, m_name.constData());
    static const zwlr_layer_surface_v1_listener listener{.configure = &LayerShellSurface::configured,
                                                         .closed = &LayerShellSurface::closed};
    zwlr_layer_surface_v1_add_listener(m_layerSurface, &listener, this);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layerSurface, 0);
    // Over any panel's reserved edge, not beside it.
    zwlr_layer_surface_v1_set_exclusive_zone(m_layerSurface, -1);
    applyPlacement();
    // The first commit carries no buffer; the configure that answers it
    // lets the drawing begin.
    wl_surface_commit(m_surface);
    m_connection.flush();
}

void LayerShellSurface::applyPlacement()
{
    if (m_kind == Kind::screen) {
        zwlr_layer_surface_v1_set_anchor(m_layerSurface, allEdges);
        zwlr_layer_surface_v1_set_size(m_layerSurface, 0, 0);
        return;
    }
    zwlr_layer_surface_v1_set_anchor(m_layerSurface,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_size(m_layerSurface, static_cast<std::uint32_t>(std::max(1, m_geometry.width())),
                                   static_cast<std::uint32_t>(std::max(1, m_geometry.height())));
    zwlr_layer_surface_v1_set_margin(m_layerSurface, m_geometry.top(), 0, 0, m_geometry.left());
}

void LayerShellSurface::destroySurface()
{
    if (m_frame) {
        wl_callback_destroy(m_frame);
        m_frame = nullptr;
    }
    if (m_layerSurface) {
        zwlr_layer_surface_v1_destroy(m_layerSurface);
        m_layerSurface = nullptr;
    }
    if (m_surface) {
        wl_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    m_configured = false;
    m_pending = QRegion();
    // A compositor may keep a buffer of a destroyed surface without telling:
    // one still out is made anew rather than waited for.
    for (Buffer& buffer : m_buffers) {
        if (buffer.busy)
            dropBuffer(buffer);
    }
}

void LayerShellSurface::configured(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial,
                                   std::uint32_t width, std::uint32_t height)
{
    auto* self = static_cast<LayerShellSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    const QSize size(width ? static_cast<int>(width) : std::max(1, self->m_geometry.width()),
                     height ? static_cast<int>(height) : std::max(1, self->m_geometry.height()));
    if (size != self->m_size) {
        self->m_size = size;
        for (Buffer& buffer : self->m_buffers)
            self->dropBuffer(buffer);
    }
    self->m_configured = true;
    self->m_pending = QRegion(QRect(QPoint(0, 0), size));
    self->draw();
}

void LayerShellSurface::closed(void* data, zwlr_layer_surface_v1*)
{
    // The compositor will not show it again (its output went away): the
    // next show makes a new one.
    auto* self = static_cast<LayerShellSurface*>(data);
    self->destroySurface();
    self->m_shown = false;
}

void LayerShellSurface::frameDone(void* data, wl_callback* callback, std::uint32_t)
{
    auto* self = static_cast<LayerShellSurface*>(data);
    wl_callback_destroy(callback);
    self->m_frame = nullptr;
    self->draw();
}

void LayerShellSurface::released(void* data, wl_buffer* released)
{
    auto* self = static_cast<LayerShellSurface*>(data);
    for (Buffer& buffer : self->m_buffers) {
        if (buffer.buffer == released)
            buffer.busy = false;
    }
    self->draw();
}

void LayerShellSurface::draw()
{
    if (!m_configured || m_frame || m_pending.isEmpty() || !m_painter)
        return;
    Buffer* target = nullptr;
    for (Buffer& buffer : m_buffers) {
        if (!buffer.busy && (buffer.buffer || makeBuffer(buffer))) {
            target = &buffer;
            break;
        }
    }
    if (!target)
        return;
    const QRect whole(QPoint(0, 0), m_size);
    const QRegion damage = m_pending & whole;
    if (m_latest && m_latest != target) {
        // What this buffer missed is in the one drawn last: copied, not
        // drawn again.
        QPainter copy(&target->image);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : target->stale - damage)
            copy.drawImage(rect.topLeft(), m_latest->image, rect);
        copy.end();
        m_painter(target->image, damage);
    } else {
        m_painter(target->image, (damage + target->stale) & whole);
    }
    m_latest = target;
    wl_surface_attach(m_surface, target->buffer, 0, 0);
    if (damage.rectCount() > damageRectangles) {
        const QRect bounds = damage.boundingRect();
        wl_surface_damage_buffer(m_surface, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    } else {
        for (const QRect& rect : damage)
            wl_surface_damage_buffer(m_surface, rect.x(), rect.y(), rect.width(), rect.height());
    }
    for (Buffer& buffer : m_buffers) {
        if (&buffer != target)
            buffer.stale += damage;
    }
    target->stale = QRegion();
    target->busy = true;
    m_pending = QRegion();
    static const wl_callback_listener frameListener{.done = &LayerShellSurface::frameDone};
    m_frame = wl_surface_frame(m_surface);
    wl_callback_add_listener(m_frame, &frameListener, this);
    wl_surface_commit(m_surface);
    m_connection.flush();
}

bool LayerShellSurface::makeBuffer(Buffer& buffer)
{
    const int stride = m_size.width() * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(m_size.height());
    const int fd = memfd_create("talvinko-surface", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(m_connection.sharedMemory(), fd, static_cast<std::int32_t>(bytes));
    buffer.buffer = wl_shm_pool_create_buffer(pool, 0, m_size.width(), m_size.height(), stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener{.release = &LayerShellSurface::released};
    wl_buffer_add_listener(buffer.buffer, &listener, this);
    buffer.memory = memory;
    buffer.bytes = bytes;
    buffer.image = QImage(static_cast<uchar*>(memory), m_size.width(), m_size.height(), stride,
                          QImage::Format_ARGB32_Premultiplied);
    buffer.busy = false;
    buffer.stale = QRegion(QRect(QPoint(0, 0), m_size));
    return true;
}

void LayerShellSurface::dropBuffer(Buffer& buffer)
{
    if (m_latest == &buffer)
        m_latest = nullptr;
    if (buffer.buffer)
        wl_buffer_destroy(buffer.buffer);
    buffer.image = QImage();
    if (buffer.memory)
        munmap(buffer.memory, buffer.bytes);
    buffer = Buffer();
}
