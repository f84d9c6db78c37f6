#include "AtspiWorkspace.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>

namespace {

RunningApplication applicationOf(const AtspiWindow& window)
{
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(window.processIdentifier));
    return {window.id, window.processIdentifier, AtspiWorkspace::programName(executable, window.applicationName)};
}

} // namespace

QString AtspiWorkspace::programName(const QString& executable, const QString& busName)
{
    static const QRegularExpression interpreter(
        QStringLiteral("^(python|perl|ruby|node|gjs-console|java|lua)[0-9.]*$"));
    const QString name = QFileInfo(executable).fileName();
    if (name.isEmpty() || interpreter.match(name).hasMatch())
        return busName;
    return name;
}

AtspiWorkspace::AtspiWorkspace(Workspace& x11, ActiveWindow activeWindow)
    : m_x11(x11)
    , m_activeWindow(activeWindow ? std::move(activeWindow) : [] { return AtspiSession::instance().activeWindow(); })
{
}

std::optional<RunningApplication> AtspiWorkspace::frontmostApplication() const
{
    if (auto front = m_x11.frontmostApplication())
        return front;
    if (const auto window = m_activeWindow())
        return applicationOf(*window);
    return std::nullopt;
}

bool AtspiWorkspace::isActive(const RunningApplication& app) const
{
    if (!isBusWindow(app))
        return m_x11.isActive(app);
    // An X11 window in front means the bus's window is not, whatever the bus
    // last heard.
    if (m_x11.frontmostApplication())
        return false;
    const auto window = m_activeWindow();
    return window && window->id == app.window;
}

bool AtspiWorkspace::isTerminated(const RunningApplication& app) const
{
    if (!isBusWindow(app))
        return m_x11.isTerminated(app);
    return app.processIdentifier > 0 && ::kill(static_cast<pid_t>(app.processIdentifier), 0) != 0 && errno == ESRCH;
}

void AtspiWorkspace::activate(const RunningApplication& app)
{
    if (!isBusWindow(app))
        m_x11.activate(app);
}
