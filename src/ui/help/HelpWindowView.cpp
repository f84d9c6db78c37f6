#include "HelpWindowView.h"

#include "HelpTab.h"
#include "ui/common/WindowPlacement.h"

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
    WindowPlacement::closeWithKeys(*this);
}

void HelpWindowView::present()
{
    if (!m_placed) {
        WindowPlacement::centre(*this);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}
