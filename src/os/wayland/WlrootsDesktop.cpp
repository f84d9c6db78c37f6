#include "WlrootsDesktop.h"

#include "os/CompositingProbe.h"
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
    , m_compositing(std::make_unique<AlwaysCompositing>())
    , m_guide(session.compositor, session.programPath)
{
}

WlrootsDesktop::~WlrootsDesktop() = default;

bool WlrootsDesktop::isUsable() const
{
    return m_eventPoster.isAvailable() && m_pasteboard.isAvailable();
}
