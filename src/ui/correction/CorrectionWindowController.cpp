#include "CorrectionWindowController.h"

#include "CorrectionDraft.h"
#include "CorrectionView.h"
#include "ui/common/WindowPlacement.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

CorrectionWindowController::CorrectionWindowController(CorrectionDetector& detector)
    : m_detector(detector)
{
}

CorrectionWindowController::~CorrectionWindowController() { delete m_window; }

void CorrectionWindowController::show(const QString& original)
{
    delete m_window;

    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("correctionWindow"));
    window->setWindowTitle(QStringLiteral("Korrektur"));
    auto* draft = new CorrectionDraft(original, m_detector, window);
    QPointer<QWidget> guard(window);
    m_view = new CorrectionView(*draft, [guard] {
        if (guard)
            guard->close();
    });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    window->setMinimumSize(minimumWidth, minimumHeight);
    window->resize(defaultWidth, defaultHeight);
    WindowPlacement::centre(*window);
    // The editor, once it sits in its window, so typing starts there.
    m_view->editor().setFocus();
    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void CorrectionWindowController::close()
{
    if (m_window)
        m_window->close();
}
