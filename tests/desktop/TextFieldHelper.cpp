// A window with one focused text field, run as a separate process by the
// desktop tests and benchmarks, which type and paste into it. Commands on
// stdin, one per line:
//   clear              empties the field
//   settext TEXT       puts TEXT on the clipboard
//   setimage W H       puts a W x H red image on the clipboard
//   activate           asks for the window to be activated
//   place X Y W H      moves and resizes the window
//   caret              prints where the field's caret is on the screen
//   blur               moves the focus from the field to the window
//   quit               exits
// F9 pressed in the window prints what the clipboard holds. A key press is an
// X event, so the program has seen every clipboard change the X server made
// before it, as with a user's paste key; a command on stdin could overtake
// them and be answered from what the program last knew of the clipboard.
// Output on stdout, one line each:
//   READY pid=PID window=0xID   once the window was first activated
//   ACTIVE 1|0                  on every activation change
//   TEXT:UTF8                   on every change of the field
//   RETURN                      when Return was pressed in the field
//   CLIPTEXT:UTF8 / CLIPIMAGE:WxH / CLIPEMPTY
//   CARET X Y W H               the caret's rectangle in screen coordinates
//   CLICK X Y                   on every mouse press, in screen coordinates
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class HelperWindow final : public QWidget {
public:
    HelperWindow()
    {
        auto* layout = new QVBoxLayout(this);
        m_field = new QLineEdit(this);
        m_field->setMinimumWidth(900);
        layout->addWidget(m_field);
        connect(m_field, &QLineEdit::textChanged, this, [](const QString& text) { say("TEXT:" + text); });
        connect(m_field, &QLineEdit::returnPressed, this, [] { say(QStringLiteral("RETURN")); });
    }

    QLineEdit* field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            say(QStringLiteral("CLICK %1 %2").arg(at.x()).arg(at.y()));
        }
        return QWidget::eventFilter(watched, e);
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) {
            const bool active = e->type() == QEvent::WindowActivate;
            if (active && !m_ready) {
                m_ready = true;
                say(QStringLiteral("READY pid=%1 window=0x%2").arg(getpid()).arg(winId(), 0, 16));
            }
            say(QStringLiteral("ACTIVE %1").arg(active ? 1 : 0));
        }
        return QWidget::event(e);
    }

private:
    QLineEdit* m_field = nullptr;
    bool m_ready = false;
};

void sayClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        say(QStringLiteral("CLIPIMAGE:%1x%2").arg(image.width()).arg(image.height()));
    } else if (data && data->hasText()) {
        say("CLIPTEXT:" + data->text());
    } else {
        say(QStringLiteral("CLIPEMPTY"));
    }
}

void runCommand(HelperWindow& window, const QString& line)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString command = line.section(' ', 0, 0);
    const QString argument = line.section(' ', 1);
    if (command == QLatin1String("clear")) {
        window.field()->clear();
    } else if (command == QLatin1String("settext")) {
        clipboard->setText(argument);
    } else if (command == QLatin1String("setimage")) {
        QImage image(argument.section(' ', 0, 0).toInt(), argument.section(' ', 1, 1).toInt(), QImage::Format_RGB32);
        image.fill(Qt::red);
        clipboard->setImage(image);
    } else if (command == QLatin1String("activate")) {
        window.activateWindow();
        window.raise();
    } else if (command == QLatin1String("place")) {
        const QStringList n = argument.split(' ');
        if (n.size() == 4)
            window.setGeometry(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
    } else if (command == QLatin1String("caret")) {
        QLineEdit* field = window.field();
        const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint topLeft = field->mapToGlobal(caret.topLeft());
        say(QStringLiteral("CARET %1 %2 %3 %4").arg(topLeft.x()).arg(topLeft.y()).arg(caret.width()).arg(caret.height()));
    } else if (command == QLatin1String("blur")) {
        window.setFocusPolicy(Qt::StrongFocus);
        window.setFocus();
    } else if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    HelperWindow window;
    app.installEventFilter(&window);
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Talvinko test field"));
    window.resize(1000, 80);
    window.show();
    window.activateWindow();
    window.field()->setFocus();
    QShortcut readClipboard(Qt::Key_F9, &window);
    QObject::connect(&readClipboard, &QShortcut::activated, &sayClipboard);

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            runCommand(window, QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
        }
    });
    return app.exec();
}
