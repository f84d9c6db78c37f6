#include "AtspiSession.h"

#include "AtspiCaretLocator.h"

#include <QHash>
#include <QLoggingCategory>

#include <atomic>
#include <thread>

// AT-SPI's headers pull in GLib, whose names clash with Qt's keywords.
#undef signals
#include <atspi/atspi.h>
#include <gio/gio.h>

namespace {

// Per-call failures are debug messages, off unless asked for.
Q_LOGGING_CATEGORY(atspiLog, "com.talvinko.app.Atspi", QtInfoMsg)

// Stops searching the tree for the focus at start after this many objects.
constexpr int focusSearchLimit = 2000;

template<class T> struct GObjectDeleter {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template<class T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};

bool failed(GError*& error)
{
    if (!error)
        return false;
    qCDebug(atspiLog) << "AT-SPI:" << error->message;
    g_clear_error(&error);
    return true;
}

std::optional<QRect> rectOf(AtspiRect* rect)
{
    if (!rect)
        return std::nullopt;
    const std::optional<QRect> result = AtspiCaretLocator::screenRect(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return result;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    return states && atspi_state_set_contains(states.get(), state);
}

// Asks the desktop's accessibility status to be on, so applications started
// from now on expose their text (as a screen reader would).
void enableAccessibility()
{
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (failed(error) || !bus)
        return;
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
        AtspiSession::callTimeoutMs * 3, nullptr, &error);
    if (failed(error) || !reply) {
        qCInfo(atspiLog) << "No accessibility bus: the badge follows the mouse pointer";
        return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool enabled = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    if (value)
        g_variant_unref(value);
    g_variant_unref(reply);
    if (enabled)
        return;
    reply = g_dbus_connection_call_sync(
        bus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, AtspiSession::callTimeoutMs * 3, nullptr, &error);
    if (!failed(error))
        qCInfo(atspiLog) << "Accessibility switched on; applications started before expose their caret after a restart";
    if (reply)
        g_variant_unref(reply);
}

} // namespace

// Everything that talks to the bus, on the session's thread.
class AtspiSession::Worker {
public:
    explicit Worker(AtspiSession& session)
        : m_session(session)
        , m_context(g_main_context_new())
        , m_loop(g_main_loop_new(m_context, FALSE))
        , m_thread([this] { run(); })
    {
        m_thread.detach();
    }

    void run()
    {
        g_main_context_push_thread_default(m_context);
        enableAccessibility();
        m_ready = atspi_init() >= 0 && atspi_get_a11y_bus() != nullptr;
        // Every AT-SPI message of ours is dispatched on this thread only.
        atspi_set_main_context(m_context);
        atspi_set_timeout(AtspiSession::callTimeoutMs, AtspiSession::callTimeoutMs * 3);
        if (m_ready) {
            // Both listeners live as long as the process.
            AtspiEventListener* focus = atspi_event_listener_new(
                [](AtspiEvent* event, void* self) { static_cast<Worker*>(self)->focusEvent(event); }, this, nullptr);
            GError* error = nullptr;
            atspi_event_listener_register(focus, "object:state-changed:focused", &error);
            if (failed(error))
                m_ready = false;
            // GTK 3 and Qt say "window:activate"; GTK 4 only changes the
            // window's active state.
            AtspiEventListener* windows = atspi_event_listener_new(
                [](AtspiEvent* event, void* self) { static_cast<Worker*>(self)->windowEvent(event); }, this, nullptr);
            for (const char* type : {"window:activate", "window:deactivate", "object:state-changed:active"}) {
                atspi_event_listener_register(windows, type, &error);
                failed(error);
            }
        }
        if (m_ready)
            findActiveWindow();
        g_main_loop_run(m_loop);
    }

    // Runs job on this thread.
    void post(std::function<void()> job)
    {
        auto* task = new std::function<void()>(std::move(job));
        g_main_context_invoke_full(
            m_context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    bool ready() const { return m_ready; }

    void windowEvent(AtspiEvent* event)
    {
        const char* type = event->type;
        AtspiAccessible* source = event->source;
        if (source && type) {
            if (g_str_has_prefix(type, "window:activate")) {
                m_session.setActiveWindow(describe(source));
            } else if (g_str_has_prefix(type, "window:deactivate")) {
                deactivated(source);
            } else if (isWindow(source)) {
                if (event->detail1 == 1)
                    m_session.setActiveWindow(describe(source));
                else
                    deactivated(source);
            }
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    void deactivated(AtspiAccessible* window)
    {
        // Qt tells a deactivation only some 400 ms after the focus left: a
        // window activated again before that never says so, as it never
        // stopped being active in its own eyes.
        if (m_session.clearActiveWindow(idOf(window)))
            findActiveWindow();
    }

    static bool isWindow(AtspiAccessible* accessible)
    {
        GError* error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(accessible, &error);
        if (failed(error))
            return false;
        return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG;
    }

    static std::uint64_t idOf(AtspiAccessible* accessible)
    {
        const AtspiObject& object = accessible->parent;
        const QByteArray key = QByteArray(object.app && object.app->bus_name ? object.app->bus_name : "") + ' '
            + QByteArray(object.path ? object.path : "");
        return qHash(key, 0) | AtspiSession::windowIdBit;
    }

    static std::optional<AtspiWindow> describe(AtspiAccessible* window)
    {
        GError* error = nullptr;
        AtspiWindow described;
        described.id = idOf(window);
        described.processIdentifier = atspi_accessible_get_process_id(window, &error);
        if (failed(error))
            described.processIdentifier = 0;
        GObjectPtr<AtspiAccessible> app(atspi_accessible_get_application(window, &error));
        if (!failed(error) && app) {
            std::unique_ptr<gchar, GFreeDeleter> name(atspi_accessible_get_name(app.get(), &error));
            if (!failed(error) && name)
                described.applicationName = QString::fromUtf8(name.get());
        }
        return described;
    }

    // Calls visit with every window whose state is active, until it
    // returns true.
    static void forEachActiveWindow(const std::function<bool(AtspiAccessible*)>& visit)
    {
        GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop)
            return;
        GError* error = nullptr;
        const int apps = atspi_accessible_get_child_count(desktop.get(), &error);
        for (int a = 0; a < apps && !failed(error); ++a) {
            GObjectPtr<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), a, &error));
            if (failed(error) || !app)
                continue;
            const int windows = atspi_accessible_get_child_count(app.get(), &error);
            for (int w = 0; w < windows && !failed(error); ++w) {
                GObjectPtr<AtspiAccessible> window(atspi_accessible_get_child_at_index(app.get(), w, &error));
                if (!failed(error) && window && hasState(window.get(), ATSPI_STATE_ACTIVE) && visit(window.get()))
                    return;
            }
        }
    }

    // The window that was active before we listened.
    void findActiveWindow()
    {
        forEachActiveWindow([this](AtspiAccessible* window) {
            m_session.setActiveWindow(describe(window));
            return true;
        });
    }

    void focusEvent(AtspiEvent* event)
    {
        if (event->detail1 == 1 && event->source) {
            m_focused.reset(static_cast<AtspiAccessible*>(g_object_ref(event->source)));
        } else if (event->source == m_focused.get()) {
            m_focused.reset();
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    // The focused object of the active window, once, for the focus that
    // was set before we listened.
    void findFocus()
    {
        m_searched = true;
        int budget = focusSearchLimit;
        forEachActiveWindow([&](AtspiAccessible* window) {
            searchFocused(window, budget);
            return m_focused != nullptr;
        });
    }

    bool searchFocused(AtspiAccessible* node, int& budget)
    {
        if (--budget < 0)
            return false;
        if (hasState(node, ATSPI_STATE_FOCUSED)) {
            m_focused.reset(static_cast<AtspiAccessible*>(g_object_ref(node)));
            return true;
        }
        GError* error = nullptr;
        const int children = atspi_accessible_get_child_count(node, &error);
        for (int i = 0; i < children && !failed(error); ++i) {
            GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, &error));
            if (!failed(error) && child && searchFocused(child.get(), budget))
                return true;
        }
        return false;
    }

    std::optional<QRect> locate()
    {
        if (!m_focused && !m_searched)
            findFocus();
        if (!m_focused)
            return std::nullopt;
        GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(m_focused.get()));
        if (!text)
            return std::nullopt;
        GError* error = nullptr;
        // A selection: its bounding rectangle.
        if (atspi_text_get_n_selections(text.get(), &error) > 0 && !failed(error)) {
            std::unique_ptr<AtspiRange, GFreeDeleter> range(atspi_text_get_selection(text.get(), 0, &error));
            if (!failed(error) && range && range->end_offset > range->start_offset) {
                const auto extents = rectOf(atspi_text_get_range_extents(
                    text.get(), range->start_offset, range->end_offset, ATSPI_COORD_TYPE_SCREEN, &error));
                if (!failed(error) && extents && !extents->isEmpty())
                    return extents;
            }
        }
        failed(error);
        const int offset = atspi_text_get_caret_offset(text.get(), &error);
        if (failed(error) || offset < 0)
            return std::nullopt;
        // The caret stands at the left edge of the character after it.
        const auto here = rectOf(atspi_text_get_character_extents(text.get(), offset, ATSPI_COORD_TYPE_SCREEN, &error));
        if (failed(error))
            return std::nullopt;
        if (here && !here->isEmpty())
            return QRect(here->x(), here->y(), 0, here->height());
        // At the end of the text there is no character: the right edge of
        // the last one.
        if (offset > 0) {
            const auto last
                = rectOf(atspi_text_get_character_extents(text.get(), offset - 1, ATSPI_COORD_TYPE_SCREEN, &error));
            if (!failed(error) && last && !last->isEmpty())
                return QRect(last->x() + last->width(), last->y(), 0, last->height());
            return std::nullopt;
        }
        // An empty field: its left edge.
        GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(m_focused.get()));
        if (!component)
            return std::nullopt;
        const auto field = rectOf(atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &error));
        if (failed(error) || !field || field->isEmpty())
            return std::nullopt;
        return QRect(field->x(), field->y(), 0, field->height());
    }

    AtspiSession& m_session;
    GMainContext* m_context;
    GMainLoop* m_loop;
    // Touched on the worker thread only.
    GObjectPtr<AtspiAccessible> m_focused;
    bool m_searched = false;
    std::atomic<bool> m_ready{false};
    std::thread m_thread;
};

AtspiSession& AtspiSession::instance()
{
    static auto* session = new AtspiSession;
    return *session;
}

AtspiSession::AtspiSession()
    : m_worker(new Worker(*this))
{
}

void AtspiSession::requestCaret(std::function<void(std::optional<QRect>)> job)
{
    Worker* worker = m_worker;
    worker->post([worker, job = std::move(job)] { job(worker->ready() ? worker->locate() : std::nullopt); });
}

std::optional<AtspiWindow> AtspiSession::activeWindow() const
{
    const std::lock_guard lock(m_mutex);
    return m_activeWindow;
}

void AtspiSession::setActiveWindow(std::optional<AtspiWindow> window)
{
    const std::lock_guard lock(m_mutex);
    m_activeWindow = std::move(window);
}

bool AtspiSession::clearActiveWindow(std::uint64_t id)
{
    const std::lock_guard lock(m_mutex);
    // A deactivation can arrive after the next window's activation.
    if (!m_activeWindow || m_activeWindow->id != id)
        return false;
    m_activeWindow.reset();
    return true;
}
