#include "AboutWindowView.h"

#include "AboutTab.h"
#include "ui/common/WindowPlacement.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

AboutWindowView::AboutWindowView(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QStringLiteral("Info"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AboutTab([this](const QString& title, const QString& resource) {
        openDocument(title, resource);
    }));
    resize(QSize(360, 480).expandedTo(minimumSizeHint()));
    WindowPlacement::closeWithKeys(*this);
}

AboutWindowView::~AboutWindowView() { delete m_document; }

void AboutWindowView::present()
{
    if (!m_placed) {
        WindowPlacement::centre(*this);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void AboutWindowView::openDocument(const QString& title, const QString& resource)
{
    if (!m_document) {
        m_document = new QTextBrowser;
        m_document->setObjectName(QStringLiteral("legalDocument"));
        m_document->setOpenExternalLinks(true);
        m_document->document()->setDocumentMargin(16);
        m_document->resize(520, 560);
        WindowPlacement::centre(*m_document);
        WindowPlacement::closeWithKeys(*m_document);
    }
    QFile file(resource);
    file.open(QIODevice::ReadOnly);
    m_document->setWindowTitle(title);
    m_document->setMarkdown(QString::fromUtf8(file.readAll()));
    m_document->show();
    m_document->raise();
    m_document->activateWindow();
}
