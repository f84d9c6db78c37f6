#pragma once

#include <QWidget>

#include <functional>

class CorrectionDraft;
class QPlainTextEdit;
class QPushButton;

// The popup's content: the original read-only and scrollable, the editor
// starting with the original, "Abbrechen" (Escape) and "Senden"
// (Strg+Return, only while the draft can be sent).
class CorrectionView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorrectionView)

public:
    CorrectionView(CorrectionDraft& draft, std::function<void()> onDismiss, QWidget* parent = nullptr);

    QPlainTextEdit& editor() const { return *m_editor; }
    QPushButton& sendButton() const { return *m_send; }

private:
    CorrectionDraft& m_draft;
    std::function<void()> m_onDismiss;
    QPlainTextEdit* m_editor;
    QPushButton* m_cancel;
    QPushButton* m_send;
};
