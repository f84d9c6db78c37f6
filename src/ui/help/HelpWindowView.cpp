#include "HelpWindowView.h"

#include "HelpTab.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

HelpWindowView::HelpWindowView(const AppSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Hilfe"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new HelpTab(settings));
    resize(480, 620);
}

void HelpWindowView::present()
{
    if (!m_placed) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}
