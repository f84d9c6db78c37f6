#include "PrivatePortalBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <csignal>

// After the Qt headers: Xlib's macros (None, ...) break them.
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

const QString backendName = QStringLiteral("org.freedesktop.impl.portal.desktop.talvinkotest");

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

PrivatePortalBus::PrivatePortalBus(Shortcuts shortcuts, Frontend frontend)
{
    if (!startBus())
        return;
    m_connectionName = QStringLiteral("talvinko-test-portal-%1").arg(m_busPid);
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!bus.isConnected()) {
        m_problem = QStringLiteral("cannot connect to the private bus: ") + bus.lastError().message();
        return;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    if (frontend == Frontend::registering) {
        if (!startProcess(m_portal, QStringLiteral(TALVINKO_SYSTEM_PYTHON),
                          {QStringLiteral(TALVINKO_FAKE_REGISTERING_PORTAL)}, environment)
            || !pollUntil(
                [&] {
                    return m_portal.state() == QProcess::NotRunning
                        || bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value();
                },
                20s)
            || m_portal.state() == QProcess::NotRunning) {
            m_problem = QStringLiteral("the fake portal frontend did not come up");
            return;
        }
        m_control = std::make_unique<QDBusInterface>(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                     QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("com.talvinko.test.FakeRegistry"), bus);
        return;
    }
    if (!startProcess(m_backend, QStringLiteral(TALVINKO_SYSTEM_PYTHON), {QStringLiteral(TALVINKO_FAKE_PORTAL_BACKEND)},
                      environment)
        || !pollUntil(
            [&] {
                return m_backend.state() == QProcess::NotRunning
                    || bus.interface()->isServiceRegistered(backendName).value();
            },
            20s)
        || m_backend.state() == QProcess::NotRunning) {
        m_problem = QStringLiteral("the fake portal backend did not come up: ")
            + QString::fromUtf8(m_backend.readAllStandardError());
        return;
    }

    const QString portals = m_dir.filePath(QStringLiteral("portals"));
    QDir().mkpath(portals);
    const QByteArray interfaces = shortcuts == Shortcuts::offered
        ? "org.freedesktop.impl.portal.GlobalShortcuts;org.freedesktop.impl.portal.RemoteDesktop;"
        : "org.freedesktop.impl.portal.RemoteDesktop;";
    writeFile(portals + QStringLiteral("/talvinkotest.portal"),
              "[portal]\nDBusName=" + backendName.toUtf8() + "\nInterfaces=" + interfaces + "\nUseIn=talvinkotest\n");
    environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), portals);
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("talvinkotest"));
    if (!startProcess(m_portal, QStringLiteral(TALVINKO_XDG_DESKTOP_PORTAL), {QStringLiteral("--replace")}, environment)
        || !pollUntil(
            [&] {
                return m_portal.state() == QProcess::NotRunning
                    || bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value();
            },
            20s)
        || m_portal.state() == QProcess::NotRunning) {
        m_problem = QStringLiteral("xdg-desktop-portal did not come up: ")
            + QString::fromUtf8(m_portal.readAllStandardError());
        return;
    }
    m_control = std::make_unique<QDBusInterface>(backendName, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                 QStringLiteral("com.talvinko.test.FakePortal"), bus);
}

PrivatePortalBus::~PrivatePortalBus()
{
    m_control.reset();
    for (QProcess* process : {&m_portal, &m_backend}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_busPid > 0)
        ::kill(static_cast<pid_t>(m_busPid), SIGTERM);
}

QDBusConnection PrivatePortalBus::connection() const { return QDBusConnection(m_connectionName); }

QString PrivatePortalBus::typed()
{
    QString text;
    bool control = false;
    const QDBusMessage reply = m_control->call(QStringLiteral("Keys"));
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        int kind = 0;
        int keysym = 0;
        uint state = 0;
        list.beginStructure();
        list >> kind >> keysym >> state;
        list.endStructure();
        if (kind != 0)
            continue;
        if (keysym == XK_Control_L) {
            control = state == 1;
        } else if (state == 1 && keysym != XK_Shift_L) {
            if (control)
                text += QLatin1Char('^');
            const std::array<char32_t, 1> c{xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym))};
            text += keysym == XK_Return ? QStringLiteral("⏎") : QString::fromUcs4(c.data(), 1);
        }
    }
    list.endArray();
    return text;
}

qint64 PrivatePortalBus::lastKeyTime()
{
    return static_cast<qint64>(QDBusReply<double>(m_control->call(QStringLiteral("LastKeyTime"))).value() * 1000.0);
}

void PrivatePortalBus::stopPortal()
{
    m_portal.terminate();
    m_portal.waitForFinished(5000);
}

bool PrivatePortalBus::startBus()
{
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return false;
    }
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    writeFile(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                      "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                      "<busconfig><type>session</type><listen>unix:dir="
                          + m_dir.path().toUtf8()
                          + "</listen><auth>EXTERNAL</auth>"
                            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                 QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1"),
                                                 QStringLiteral("--fork")});
    if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0) {
        m_problem = QStringLiteral("dbus-daemon failed: ") + QString::fromUtf8(daemon.readAllStandardError());
        return false;
    }
    const QStringList lines = QString::fromUtf8(daemon.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (lines.size() < 2) {
        m_problem = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    m_address = lines.at(0).trimmed();
    m_busPid = lines.at(1).trimmed().toLongLong();
    return true;
}

bool PrivatePortalBus::startProcess(QProcess& process, const QString& program, const QStringList& arguments,
                                    const QProcessEnvironment& environment)
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForStarted(10000);
}

bool PrivatePortalBus::pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}
