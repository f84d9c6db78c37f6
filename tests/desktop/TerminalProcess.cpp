#include "TerminalProcess.h"

#include "TextFieldProcess.h"

#include <QFile>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The window the window manager has made active, and its WM_CLASS class.
std::pair<unsigned long, QString> activeWindowClass()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    std::pair<unsigned long, QString> result;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1) {
        result.first = *reinterpret_cast<unsigned long*>(data);
        XClassHint hint{nullptr, nullptr};
        if (result.first && XGetClassHint(d, result.first, &hint)) {
            result.second = QString::fromLatin1(hint.res_class);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return result;
}

} // namespace

TerminalProcess::TerminalProcess()
    : m_inputFile(m_dir.filePath(QStringLiteral("input")))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process.setProcessEnvironment(env);
}

TerminalProcess::~TerminalProcess()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

bool TerminalProcess::start()
{
    m_process.start(QStringLiteral("xterm"),
                    {QStringLiteral("-u8"), QStringLiteral("-geometry"), QStringLiteral("80x10+100+100"),
                     QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("stty raw -echo; : > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"; exec cat >> \"$0\""),
                     m_inputFile});
    if (!m_process.waitForStarted(5000))
        return false;
    return TextFieldProcess::pollUntil(
        [this] {
            if (!QFile::exists(m_inputFile))
                return false;
            const auto [window, windowClass] = activeWindowClass();
            m_window = window;
            return windowClass == QStringLiteral("XTerm");
        },
        std::chrono::seconds(10));
}

QByteArray TerminalProcess::received() const
{
    QFile file(m_inputFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TerminalProcess::waitForReceived(const QByteArray& expected, std::chrono::milliseconds timeout) const
{
    return TextFieldProcess::pollUntil([&] { return received() == expected; }, timeout);
}
