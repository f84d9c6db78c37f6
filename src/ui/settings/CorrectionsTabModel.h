#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class CorrectionStore;
struct Correction;

// The "Korrekturen" tab: the learned corrections with their use and
// confidence, the mark of those applied automatically, deleting one or all.
class CorrectionsTabModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorrectionsTabModel)

public:
    // The normaliser applies a correction from this confidence on.
    static constexpr double automaticConfidence = 0.75;

    struct Row {
        std::optional<qint64> id;
        QString wrongText;
        QString correctText;
        // "6x verwendet"
        QString usage;
        // "Konfidenz: 76%", or "Von dir vorgegeben" for a pair sent from
        // the correction popup
        QString confidence;
        bool appliedAutomatically;
    };

    explicit CorrectionsTabModel(CorrectionStore* store, QObject* parent = nullptr);

    QList<Row> rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // "3 Korrekturen"
    QString countText() const;
    static QString confidenceText(double confidence);
    static Row rowFor(const Correction& correction);

    // Reads the corrections again ("Aktualisieren", and when the tab is shown).
    void load();
    // The question asked before "Alle löschen".
    static QString deleteAllConfirmation();
    void removeAll();
    void remove(int row);

signals:
    void changed();

private:
    CorrectionStore* m_store;
    QList<Row> m_rows;
};
