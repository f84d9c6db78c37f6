#include "GnomeToggleShortcut.h"

#include "core/Logging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>

GnomeToggleShortcut::GnomeToggleShortcut(const QString& program, QObject* parent)
    : QObject(parent)
    , m_command(commandFor(program))
    , m_current(GnomeCustomShortcut::current())
{
}

QString GnomeToggleShortcut::commandFor(const QString& program)
{
    // GNOME splits the command as a shell would; single quotes keep a path
    // with spaces or quotes in one piece.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    QString quoted = program;
    if (!plain.match(program).hasMatch())
        quoted = QLatin1Char('\'') + QString(program).replace(QLatin1String("'"), QLatin1String("'\\''"))
            + QLatin1Char('\'');
    return quoted + QStringLiteral(" --toggle");
}

void GnomeToggleShortcut::setNeeded(bool needed)
{
    if (needed == m_needed)
        return;
    m_needed = needed;
    // Where the desktop reports releases after all (a newer GNOME), our
    // shortcut would take the key from it.
    if (!needed && (m_current || m_busy)) {
        qCInfo(lcDesktop).noquote() << "[Talvinko] The desktop reports the key's release: the GNOME toggle shortcut "
                                       "is removed";
        write(std::nullopt);
    }
    notify();
}

QString GnomeToggleShortcut::bindingOf(const HotkeyConfiguration& key)
{
    // GNOME never sees the Fn key: the keyboard handles it by itself.
    if (key.keyCode == HotkeyConfiguration::fnKeyCode)
        return {};
    return GnomeCustomShortcut::bindingFor(KeyEvent{key.keyCode, key.modifiers});
}

bool GnomeToggleShortcut::isBoundTo(const HotkeyConfiguration& key) const
{
    const QString binding = bindingOf(key);
    return m_current && !binding.isEmpty() && m_current->binding == binding && m_current->command == m_command;
}

void GnomeToggleShortcut::bind(const HotkeyConfiguration& key)
{
    const QString binding = bindingOf(key);
    if (binding.isEmpty()) {
        m_problem = QStringLiteral("GNOME kann diese Taste nicht als Tastenkürzel belegen; wähle eine andere Taste, "
                                   "zum Beispiel F9.");
        notify();
        return;
    }
    write(Entry{.name = entryName, .command = m_command, .binding = binding});
}

void GnomeToggleShortcut::remove()
{
    write(std::nullopt);
}

void GnomeToggleShortcut::write(std::optional<Entry> entry)
{
    if (m_busy) {
        m_queued = std::move(entry);
        return;
    }
    m_busy = true;
    m_problem.clear();
    notify();
    QPointer<GnomeToggleShortcut> self(this);
    QThreadPool::globalInstance()->start([self, entry = std::move(entry)] {
        if (entry)
            GnomeCustomShortcut::save(*entry);
        else
            GnomeCustomShortcut::remove();
        // What GNOME's settings hold afterwards is what counts.
        const std::optional<Entry> found = GnomeCustomShortcut::current();
        // Back on the main thread, where `self` is checked safely.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, entry, found] {
                if (self)
                    self->written(entry, found);
            },
            Qt::QueuedConnection);
    });
}

void GnomeToggleShortcut::written(const std::optional<Entry>& wanted, const std::optional<Entry>& found)
{
    m_busy = false;
    m_current = found;
    if (found != wanted) {
        m_problem = wanted ? QStringLiteral("Das Tastenkürzel ließ sich nicht in GNOMEs Einstellungen eintragen; "
                                            "lege es in den Tastatur-Einstellungen selbst an.")
                           : QStringLiteral("Das Tastenkürzel ließ sich nicht aus GNOMEs Einstellungen entfernen; "
                                            "entferne es in den Tastatur-Einstellungen selbst.");
        qCWarning(lcDesktop).noquote() << "[Talvinko] GNOME's custom shortcut could not be written";
    } else {
        qCInfo(lcDesktop).noquote() << (found ? "[Talvinko] GNOME toggle shortcut set: " + found->binding
                                              : QStringLiteral("[Talvinko] GNOME toggle shortcut removed"));
    }
    if (m_queued) {
        std::optional<Entry> next = std::move(*m_queued);
        m_queued.reset();
        write(std::move(next));
        return;
    }
    notify();
}

void GnomeToggleShortcut::notify()
{
    if (m_changed)
        m_changed();
}
