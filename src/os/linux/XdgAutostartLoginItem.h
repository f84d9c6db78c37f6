#pragma once

#include "os/LoginItem.h"

#include <QString>

// The login item as an XDG autostart entry,
// "$XDG_CONFIG_HOME/autostart/talvinko.desktop", whose Exec line starts the
// running program. Registered means: the file is there, carries our marker
// key and is not hidden ("Hidden=true" is how desktops switch an entry off).
// A file of that name without our marker is somebody else's and is never
// overwritten or removed.
class XdgAutostartLoginItem final : public LoginItem {
public:
    // The running program, the autostart folder of the user's config home.
    XdgAutostartLoginItem();
    XdgAutostartLoginItem(QString programPath, QString autostartFolder);

    static QString defaultAutostartFolder();
    QString entryPath() const;
    // The entry's contents; the program path quoted as the desktop entry
    // format asks.
    QByteArray entry() const;

    bool isEnabled() const override;
    std::optional<QString> enable() override;
    std::optional<QString> disable() override;

    static constexpr const char* markerKey = "X-Talvinko-LoginItem";

private:
    enum class State { absent, ours, hidden, foreign };
    State state() const;

    QString m_programPath;
    QString m_autostartFolder;
};
