#include "GnomeCustomShortcut.h"

#include "os/x11/X11KeyTable.h"

#include <QStringList>

#include <array>
#include <memory>
#include <vector>


// GLib names a struct member "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>

const QString GnomeCustomShortcut::path
    = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/talvinko/");

namespace {

constexpr const char* listSchema = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* entrySchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr const char* listKey = "custom-keybindings";

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, ObjectUnref>;

bool hasSchema(const char* id)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

Settings listSettings() { return Settings(g_settings_new(listSchema)); }

Settings entrySettings()
{
    return Settings(g_settings_new_with_path(entrySchema, GnomeCustomShortcut::path.toUtf8().constData()));
}

QStringList listedPaths(GSettings* settings)
{
    QStringList paths;
    gchar** values = g_settings_get_strv(settings, listKey);
    for (gchar** value = values; value && *value; ++value)
        paths << QString::fromUtf8(*value);
    g_strfreev(values);
    return paths;
}

void setListedPaths(GSettings* settings, const QStringList& paths)
{
    std::vector<QByteArray> bytes;
    for (const QString& p : paths)
        bytes.push_back(p.toUtf8());
    std::vector<const gchar*> values;
    for (const QByteArray& b : bytes)
        values.push_back(b.constData());
    values.push_back(nullptr);
    g_settings_set_strv(settings, listKey, values.data());
}

QString stringOf(GSettings* settings, const char* key)
{
    gchar* value = g_settings_get_string(settings, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

} // namespace

bool GnomeCustomShortcut::isAvailable() { return hasSchema(listSchema) && hasSchema(entrySchema); }

std::optional<GnomeCustomShortcut::Entry> GnomeCustomShortcut::current()
{
    if (!isAvailable())
        return std::nullopt;
    if (!listedPaths(listSettings().get()).contains(path))
        return std::nullopt;
    const Settings entry = entrySettings();
    return Entry{.name = stringOf(entry.get(), "name"),
                 .command = stringOf(entry.get(), "command"),
                 .binding = stringOf(entry.get(), "binding")};
}

bool GnomeCustomShortcut::save(const Entry& entry)
{
    if (!isAvailable())
        return false;
    const Settings settings = entrySettings();
    g_settings_set_string(settings.get(), "name", entry.name.toUtf8().constData());
    g_settings_set_string(settings.get(), "command", entry.command.toUtf8().constData());
    g_settings_set_string(settings.get(), "binding", entry.binding.toUtf8().constData());
    const Settings list = listSettings();
    QStringList paths = listedPaths(list.get());
    if (!paths.contains(path)) {
        paths << path;
        setListedPaths(list.get(), paths);
    }
    g_settings_sync();
    return true;
}

bool GnomeCustomShortcut::remove()
{
    if (!isAvailable())
        return false;
    const Settings list = listSettings();
    QStringList paths = listedPaths(list.get());
    if (paths.removeAll(path) > 0)
        setListedPaths(list.get(), paths);
    const Settings settings = entrySettings();
    for (const char* key : {"name", "command", "binding"})
        g_settings_reset(settings.get(), key);
    g_settings_sync();
    return true;
}

QString GnomeCustomShortcut::bindingFor(const KeyEvent& key)
{
    const std::string name = X11KeyTable::keysymName(key.keyCode);
    if (name.empty())
        return {};
    QString binding;
    const std::array<std::pair<std::uint64_t, const char*>, 4> modifiers{{{KeyFlags::control, "<Control>"},
                                                                          {KeyFlags::option, "<Alt>"},
                                                                          {KeyFlags::shift, "<Shift>"},
                                                                          {KeyFlags::command, "<Super>"}}};
    for (const auto& [flag, text] : modifiers)
        if ((key.flags & flag) != 0)
            binding += QLatin1String(text);
    return binding + QString::fromStdString(name);
}
