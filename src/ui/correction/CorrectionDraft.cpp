#include "CorrectionDraft.h"

#include "learning/CorrectionDetector.h"

CorrectionDraft::CorrectionDraft(QString original, CorrectionDetector& detector, QObject* parent)
    : QObject(parent)
    , m_original(std::move(original))
    , m_editedText(m_original)
    , m_detector(detector)
{
}

void CorrectionDraft::setEditedText(const QString& text)
{
    const bool before = canSend();
    m_editedText = text;
    if (canSend() != before)
        emit canSendChanged(canSend());
}

bool CorrectionDraft::canSend() const { return !m_editedText.isEmpty() && m_editedText != m_original; }

bool CorrectionDraft::send()
{
    if (!canSend())
        return false;
    m_detector.reportCorrection(m_original, m_editedText);
    return true;
}
