#pragma once

#include "os/PassiveSurface.h"

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <array>
#include <cstdint>

class WaylandConnection;
struct wl_buffer;
struct wl_callback;
struct wl_surface;
struct zwlr_layer_surface_v1;

// A surface in the layer shell's overlay layer on our own Wayland
// connection: above every window, never given the keyboard, with an empty
// input region so that every click and touch reaches the window below. It
// draws into two shared-memory buffers in turn, only the changed pixels
// (what the other buffer changed meanwhile is copied from it), and never
// waits for the compositor: a change waits for the last frame's
// callback and a buffer the compositor has released. Hidden, the surface is
// destroyed; shown again, it is made anew and drawn whole.
class LayerShellSurface final : public PassiveSurface {
public:
    // `name` is the layer shell's namespace, which compositors may match
    // rules on.
    LayerShellSurface(WaylandConnection& connection, Kind kind, QByteArray name);
    LayerShellSurface(const LayerShellSurface&) = delete;
    LayerShellSurface& operator=(const LayerShellSurface&) = delete;
    ~LayerShellSurface() override;

    void setPainter(Painter painter) override;
    void setGeometry(QRect rect) override;
    void show() override;
    void hide() override;
    void update(const QRegion& region) override;

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        void* memory = nullptr;
        std::size_t bytes = 0;
        QImage image;
        bool busy = false;
        // What changed since this buffer was last drawn.
        QRegion stale;
    };

    static void configured(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
                           std::uint32_t height);
    static void closed(void* data, zwlr_layer_surface_v1* surface);
    static void frameDone(void* data, wl_callback* callback, std::uint32_t time);
    static void released(void* data, wl_buffer* buffer);

    void createSurface();
    void destroySurface();
    void applyPlacement();
    void draw();
    bool makeBuffer(Buffer& buffer);
    void dropBuffer(Buffer& buffer);

    WaylandConnection& m_connection;
    Kind m_kind;
    QByteArray m_name;
    Painter m_painter;
    QRect m_geometry;
    bool m_shown = false;

    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    wl_callback* m_frame = nullptr;
    bool m_configured = false;
    QSize m_size;
    // Changed since the last frame went to the compositor.
    QRegion m_pending;
    std::array<Buffer, 2> m_buffers;
    // The buffer drawn last, which holds every pixel as it is now.
    Buffer* m_latest = nullptr;
};
