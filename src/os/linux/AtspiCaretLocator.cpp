#include "AtspiCaretLocator.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <atomic>
#include <limits>
#include <thread>

// AT-SPI's headers pull in GLib, whose names clash with Qt's keywords.
#undef signals
#include <atspi/atspi.h>
#include <gio/gio.h>

namespace {

// Per-call failures are debug messages, off unless asked for.
Q_LOGGING_CATEGORY(caretLog, "com.talvinko.app.Caret", QtInfoMsg)

// Stops searching the tree for the focus at start after this many objects.
constexpr int focusSearchLimit = 2000;

template <class T>
struct GObjectDeleter {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};

bool failed(GError*& error)
{
    if (!error)
        return false;
    qCDebug(caretLog) << "AT-SPI:" << error->message;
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
        AtspiCaretLocator::callTimeoutMs * 3, nullptr, &error);
    if (failed(error) || !reply) {
        qCInfo(caretLog) << "No accessibility bus: the badge follows the mouse pointer";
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
        G_DBUS_CALL_FLAGS_NONE, AtspiCaretLocator::callTimeoutMs * 3, nullptr, &error);
    if (!failed(error))
        qCInfo(caretLog) << "Accessibility switched on; applications started before expose their caret after a restart";
    if (reply)
        g_variant_unref(reply);
}

} // namespace

std::optional<QRect> AtspiCaretLocator::screenRect(qint64 x, qint64 y, qint64 width, qint64 height)
{
    constexpr qint64 lowest = std::numeric_limits<int>::min();
    constexpr qint64 highest = std::numeric_limits<int>::max();
    const auto fits
        = [](qint64 origin, qint64 length) { return length >= 0 && origin > lowest && origin + length <= highest; };
    if (!fits(x, width) || !fits(y, height))
        return std::nullopt;
    return QRect(int(x), int(y), int(width), int(height));
}

// The process's one connection to the accessibility bus and the thread that
// runs it. AT-SPI keeps its state in globals that cannot be set up twice in
// a process, so the session starts with the first locator and lasts until
// the process ends.
class AtspiSession {
public:
    static AtspiSession& instance()
    {
        static auto* session = new AtspiSession;
        return *session;
    }

    // Runs `job` with the caret on the session's thread.
    void request(std::function<void(std::optional<QRect>)> job)
    {
        auto* task = new std::function<void()>([this, job = std::move(job)] {
            job(m_ready ? locate() : std::nullopt);
        });
        g_main_context_invoke_full(
            m_context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

private:
    AtspiSession()
        : m_context(g_main_context_new())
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
        atspi_set_timeout(AtspiCaretLocator::callTimeoutMs, AtspiCaretLocator::callTimeoutMs * 3);
        AtspiEventListener* listener = nullptr; // lives as long as the process
        if (m_ready) {
            listener = atspi_event_listener_new(
                [](AtspiEvent* event, void* self) { static_cast<AtspiSession*>(self)->focusEvent(event); }, this, nullptr);
            GError* error = nullptr;
            atspi_event_listener_register(listener, "object:state-changed:focused", &error);
            if (failed(error))
                m_ready = false;
        }
        g_main_loop_run(m_loop);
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
        GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop)
            return;
        int budget = focusSearchLimit;
        GError* error = nullptr;
        const int apps = atspi_accessible_get_child_count(desktop.get(), &error);
        for (int a = 0; a < apps && !failed(error) && !m_focused; ++a) {
            GObjectPtr<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), a, &error));
            if (failed(error) || !app)
                continue;
            const int windows = atspi_accessible_get_child_count(app.get(), &error);
            for (int w = 0; w < windows && !failed(error) && !m_focused; ++w) {
                GObjectPtr<AtspiAccessible> window(atspi_accessible_get_child_at_index(app.get(), w, &error));
                if (!failed(error) && window && hasState(window.get(), ATSPI_STATE_ACTIVE))
                    searchFocused(window.get(), budget);
            }
        }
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
            const auto last =
                rectOf(atspi_text_get_character_extents(text.get(), offset - 1, ATSPI_COORD_TYPE_SCREEN, &error));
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

    GMainContext* m_context;
    GMainLoop* m_loop;
    // Touched on the worker thread only.
    GObjectPtr<AtspiAccessible> m_focused;
    bool m_searched = false;
    std::atomic<bool> m_ready{false};
    std::thread m_thread;
};

AtspiCaretLocator::AtspiCaretLocator()
    // Deleted on its own thread even when the session's thread drops the
    // last reference.
    : m_receiver(new QObject, [](QObject* receiver) { receiver->deleteLater(); })
{
    AtspiSession::instance();
}

AtspiCaretLocator::~AtspiCaretLocator() = default;

void AtspiCaretLocator::requestCaret(Answer answer)
{
    std::weak_ptr<QObject> receiver = m_receiver;
    AtspiSession::instance().request([receiver, answer = std::move(answer)](std::optional<QRect> caret) mutable {
        // A locator that is gone gets no answer.
        if (const std::shared_ptr<QObject> alive = receiver.lock()) {
            QMetaObject::invokeMethod(
                alive.get(), [answer = std::move(answer), caret] { answer(caret); }, Qt::QueuedConnection);
        }
    });
}
