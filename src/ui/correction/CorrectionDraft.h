#pragma once

#include <QObject>
#include <QString>

class CorrectionDetector;

// The correction popup's state: the dictated text and the user's edit of
// it. Sending hands the two whole texts to the correction detector, which
// passes them on to the coordinator as one pair to learn.
class CorrectionDraft final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorrectionDraft)

public:
    CorrectionDraft(QString original, CorrectionDetector& detector, QObject* parent = nullptr);

    QString original() const { return m_original; }
    QString editedText() const { return m_editedText; }
    void setEditedText(const QString& text);

    // Only a non-empty text that differs from the original can be sent.
    bool canSend() const;
    // Reports the pair when it can be sent; true when it was.
    bool send();

signals:
    void canSendChanged(bool canSend);

private:
    QString m_original;
    QString m_editedText;
    CorrectionDetector& m_detector;
};
