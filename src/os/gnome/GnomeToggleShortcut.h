#pragma once

#include "os/ToggleShortcut.h"
#include "os/gnome/GnomeCustomShortcut.h"

#include <QObject>

#include <optional>

// The toggle shortcut as an entry among GNOME's custom keyboard shortcuts.
// Writing GNOME's settings waits for its settings service, so every change
// runs on a worker thread; changes asked for meanwhile run after it, the
// last one winning.
class GnomeToggleShortcut final : public QObject, public ToggleShortcut {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GnomeToggleShortcut)

public:
    static inline const QString entryName = QStringLiteral("Talvinko: Diktat starten/beenden");

    // `program` is the path of the executable the shortcut runs.
    explicit GnomeToggleShortcut(const QString& program, QObject* parent = nullptr);

    // The command line GNOME runs, the path quoted for GNOME's shell-like
    // parsing where it needs it.
    static QString commandFor(const QString& program);

    // Told by the desktop once it is known whether the key's release
    // arrives some other way.
    void setNeeded(bool needed);

    bool isNeeded() const override { return m_needed; }
    bool exists() const override { return m_current.has_value(); }
    bool isBoundTo(const HotkeyConfiguration& key) const override;
    bool isBusy() const override { return m_busy; }
    QString problem() const override { return m_problem; }
    void bind(const HotkeyConfiguration& key) override;
    void remove() override;
    void setChangeHandler(std::function<void()> handler) override { m_changed = std::move(handler); }

private:
    using Entry = GnomeCustomShortcut::Entry;

    // GNOME's notation of `key`; empty for a key GNOME cannot bind.
    static QString bindingOf(const HotkeyConfiguration& key);
    // Saves `entry`, or removes ours when it is none.
    void write(std::optional<Entry> entry);
    void written(const std::optional<Entry>& wanted, const std::optional<Entry>& found);
    void notify();

    QString m_command;
    bool m_needed = false;
    // Our entry as GNOME's settings last showed it.
    std::optional<Entry> m_current;
    bool m_busy = false;
    std::optional<std::optional<Entry>> m_queued;
    QString m_problem;
    std::function<void()> m_changed;
};
