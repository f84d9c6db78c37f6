#include "SwayWorkspace.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Windows and containers hang below "nodes" (tiled) and "floating_nodes".
template <typename Visit>
bool anyNode(const QJsonObject& node, const Visit& visit)
{
    if (visit(node))
        return true;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
            if (anyNode(child.toObject(), visit))
                return true;
        }
    }
    return false;
}

bool isWindow(const QJsonObject& node)
{
    // A window has a process; containers and workspaces have none.
    return node.contains(QLatin1String("pid")) && node.value(QLatin1String("pid")).toInteger() > 0;
}

QRect rectOf(const QJsonObject& node, const char* key)
{
    const QJsonObject rect = node.value(QLatin1String(key)).toObject();
    return {rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
            rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt()};
}

} // namespace

SwayWorkspace::SwayWorkspace(SwayIpc ipc)
    : m_ipc(std::move(ipc))
{
}

std::optional<QJsonObject> SwayWorkspace::tree() const
{
    const std::optional<QJsonDocument> reply = m_ipc.request(SwayIpc::Message::getTree);
    if (!reply || !reply->isObject())
        return std::nullopt;
    return reply->object();
}

std::optional<RunningApplication> SwayWorkspace::focusedWindow(const QJsonObject& tree)
{
    std::optional<RunningApplication> found;
    anyNode(tree, [&found](const QJsonObject& node) {
        if (!node.value(QLatin1String("focused")).toBool() || !isWindow(node))
            return false;
        QString identity = node.value(QLatin1String("app_id")).toString();
        if (identity.isEmpty())
            identity
                = node.value(QLatin1String("window_properties")).toObject().value(QLatin1String("class")).toString();
        found = RunningApplication{.window = std::uint64_t(node.value(QLatin1String("id")).toInteger()),
                                   .processIdentifier = node.value(QLatin1String("pid")).toInteger(),
                                   .bundleIdentifier = identity};
        return true;
    });
    return found;
}

std::optional<QRect> SwayWorkspace::focusedWindowContent(const QJsonObject& tree)
{
    std::optional<QRect> found;
    anyNode(tree, [&found](const QJsonObject& node) {
        if (!node.value(QLatin1String("focused")).toBool() || !isWindow(node))
            return false;
        const QRect window = rectOf(node, "window_rect");
        found = window.translated(rectOf(node, "rect").topLeft());
        return true;
    });
    return found;
}

bool SwayWorkspace::containsWindow(const QJsonObject& tree, std::uint64_t id)
{
    return anyNode(tree, [id](const QJsonObject& node) {
        return isWindow(node) && std::uint64_t(node.value(QLatin1String("id")).toInteger()) == id;
    });
}

std::optional<RunningApplication> SwayWorkspace::frontmostApplication() const
{
    const std::optional<QJsonObject> current = tree();
    return current ? focusedWindow(*current) : std::nullopt;
}

bool SwayWorkspace::isActive(const RunningApplication& app) const
{
    const std::optional<RunningApplication> front = frontmostApplication();
    return front && front->window == app.window;
}

bool SwayWorkspace::isTerminated(const RunningApplication& app) const
{
    // Unreachable sway: the window is not known to be gone.
    const std::optional<QJsonObject> current = tree();
    return current && !containsWindow(*current, app.window);
}

void SwayWorkspace::activate(const RunningApplication& app)
{
    m_ipc.request(SwayIpc::Message::runCommand, QStringLiteral("[con_id=%1] focus").arg(app.window).toUtf8());
}
