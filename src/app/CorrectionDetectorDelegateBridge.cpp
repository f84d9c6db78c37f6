#include "CorrectionDetectorDelegateBridge.h"

#include "AppState.h"

CorrectionDetectorDelegateBridge::CorrectionDetectorDelegateBridge(AppState* appState)
    : m_appState(appState)
{
}

void CorrectionDetectorDelegateBridge::correctionDetected(const QString& wrong, const QString& correct)
{
    if (!m_appState)
        return;
    QMetaObject::invokeMethod(
        m_appState, [appState = m_appState, wrong, correct] { appState->handleDetectedCorrection(wrong, correct); },
        Qt::QueuedConnection);
}

void CorrectionDetectorDelegateBridge::correctionReported(const QString& wrong, const QString& correct)
{
    if (!m_appState)
        return;
    QMetaObject::invokeMethod(
        m_appState, [appState = m_appState, wrong, correct] { appState->handleReportedCorrection(wrong, correct); },
        Qt::QueuedConnection);
}
