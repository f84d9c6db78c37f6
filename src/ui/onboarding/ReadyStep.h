#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

// The closing page: a static checklist and "Talvinko starten". The links to
// the terms, privacy notice and imprint appear only when the shell gives a
// way to open those documents.
class ReadyStep final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReadyStep)

public:
    // Talvinko ships a privacy statement only: there are no terms of use
    // beyond the licences and no publisher to name.
    enum class LegalDocument { privacy };
    using OpenLegalDocument = std::function<void(LegalDocument)>;

    ReadyStep(std::function<void()> onStart, OpenLegalDocument openLegalDocument, QWidget* parent = nullptr);

    QPushButton* startButton() const { return m_start; }
    QWidget* linkRow() const { return m_links; }

private:
    QPushButton* m_start;
    QWidget* m_links;
};
