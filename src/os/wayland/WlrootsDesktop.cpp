#include "WlrootsDesktop.h"

#include "os/CompositingProbe.h"
#include "os/wayland/LayerShellSurface.h"
#include "os/wayland/SwayCaretLocator.h"
#include "os/wayland/SwayWorkspace.h"

namespace {

// Where no compositor IPC tells the window in front, Talvinko knows none:
// it then never moves the focus, and sends no Return to a window it cannot
// tell was in front at the press.
class UnknownWindows final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() const override { return std::nullopt; }
    bool isActive(const RunningApplication&) const override { return false; }
    bool isTerminated(const RunningApplication&) const override { return false; }
    void activate(const RunningApplication&) override { }
};

// An application tells AT-SPI its caret only relative to its window: where
// no compositor IPC tells where that window is, no caret is known (the
// badge follows the pointer).
class UnknownCaret final : public CaretLocator {
public:
    void requestCaret(Answer answer) override { answer(std::nullopt); }
};

// Every wlroots compositor composites its windows.
class AlwaysCompositing final : public CompositingProbe {
public:
    bool isCompositing() const override { return true; }
};

} // namespace

WlrootsDesktop::WlrootsDesktop(Session session, AudioInput& microphone, std::function<void()> showHelp)
    : m_eventPoster(m_connection)
    , m_pasteboard(m_connection)
    , m_workspace(session.swaySocket.isEmpty()
                      ? std::unique_ptr<Workspace>(std::make_unique<UnknownWindows>())
                      : std::unique_ptr<Workspace>(std::make_unique<SwayWorkspace>(SwayIpc(session.swaySocket))))
    , m_permissionProbe(m_connection, microphone, std::move(showHelp))
    , m_caret(session.swaySocket.isEmpty() ? std::unique_ptr<CaretLocator>(std::make_unique<UnknownCaret>())
                                           : std::unique_ptr<CaretLocator>(std::make_unique<SwayCaretLocator>(
                                               m_windowCaret, SwayIpc(session.swaySocket))))
    , m_compositing(std::make_unique<AlwaysCompositing>())
    , m_guide(session.compositor, session.programPath)
{
}

WlrootsDesktop::~WlrootsDesktop() = default;

bool WlrootsDesktop::isUsable() const
{
    return m_eventPoster.isAvailable() && m_pasteboard.isAvailable();
}

bool WlrootsDesktop::showsRecordingFeedback() const
{
    return m_connection.layerShell() && m_connection.compositor() && m_connection.sharedMemory();
}

PassiveSurfaceFactory WlrootsDesktop::passiveSurfaceFactory()
{
    if (!showsRecordingFeedback())
        return {};
    return [this](PassiveSurface::Kind kind) {
        return std::make_unique<LayerShellSurface>(
            m_connection, kind, kind == PassiveSurface::Kind::screen ? "talvinko-overlay" : "talvinko-badge");
    };
}
