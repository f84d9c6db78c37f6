#include "XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Quoting of the desktop entry format: the argument in double quotes with
// '"', '`', '$' and '\' escaped by a backslash; then every backslash of the
// string value doubled once more.
QString quotedExec(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return quoted;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem()
    : XdgAutostartLoginItem(QCoreApplication::applicationFilePath(), defaultAutostartFolder())
{
}

XdgAutostartLoginItem::XdgAutostartLoginItem(QString programPath, QString autostartFolder)
    : m_programPath(std::move(programPath))
    , m_autostartFolder(std::move(autostartFolder))
{
}

QString XdgAutostartLoginItem::defaultAutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutostartLoginItem::entryPath() const
{
    return m_autostartFolder + QStringLiteral("/talvinko.desktop");
}

QByteArray XdgAutostartLoginItem::entry() const
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Talvinko\n"
                                  "Comment=Diktieren per Tastendruck\n"
                                  "Icon=talvinko\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n");
    text += QStringLiteral("Exec=") + quotedExec(m_programPath) + u'\n';
    text += QString::fromLatin1(markerKey) + QStringLiteral("=true\n");
    return text.toUtf8();
}

XdgAutostartLoginItem::State XdgAutostartLoginItem::state() const
{
    QFile file(entryPath());
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return State::absent;
    bool inMainGroup = false;
    bool ours = false;
    bool hidden = false;
    // Entries are small; a line-wise read of the main group is all we need.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String(markerKey))
            ours = value == QStringLiteral("true");
        else if (key == QStringLiteral("Hidden"))
            hidden = value == QStringLiteral("true");
    }
    if (!ours)
        return State::foreign;
    return hidden ? State::hidden : State::ours;
}

bool XdgAutostartLoginItem::isEnabled() const
{
    return state() == State::ours;
}

std::optional<QString> XdgAutostartLoginItem::enable()
{
    if (state() == State::foreign)
        return QStringLiteral("Im Autostart-Ordner liegt schon ein fremder Eintrag „%1“; Talvinko überschreibt ihn "
                              "nicht.")
            .arg(QDir::toNativeSeparators(entryPath()));
    if (!QDir().mkpath(m_autostartFolder))
        return QStringLiteral("Der Autostart-Ordner „%1“ konnte nicht angelegt werden.")
            .arg(QDir::toNativeSeparators(m_autostartFolder));
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(entry()) < 0 || !file.commit())
        return QStringLiteral("Der Autostart-Eintrag „%1“ konnte nicht geschrieben werden: %2")
            .arg(QDir::toNativeSeparators(entryPath()), file.errorString());
    return std::nullopt;
}

std::optional<QString> XdgAutostartLoginItem::disable()
{
    const State current = state();
    if (current != State::ours && current != State::hidden)
        return std::nullopt;
    QFile file(entryPath());
    if (!file.remove())
        return QStringLiteral("Der Autostart-Eintrag „%1“ konnte nicht entfernt werden: %2")
            .arg(QDir::toNativeSeparators(entryPath()), file.errorString());
    return std::nullopt;
}
