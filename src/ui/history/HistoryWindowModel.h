#pragma once

#include "learning/DictationRecord.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class DictationHistory;
class Pasteboard;

// The window "Verlauf": past dictations, newest first, with when, for which
// program, the text as injected (or as recognised, on request) and whether it
// arrived; a search; copying, pasting again, correcting and deleting one
// entry, and deleting all after a question.
class HistoryWindowModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryWindowModel)

public:
    struct Actions {
        // "Erneut einfügen": the text into the window in front, once this
        // window has gone.
        std::function<void(const QString&)> pasteAgain;
        // "Korrigieren": the correction popup for the text.
        std::function<void(const QString&)> correct;
    };

    struct Row {
        qint64 key = 0;
        // "Heute, 14:03"
        QString time;
        QString application;
        // The text on one line, shortened.
        QString summary;
        // Empty when the text arrived; else what went wrong.
        QString deliveryText;
        QString text;
        QString rawText;
    };

    using Clock = std::function<QDateTime()>;

    HistoryWindowModel(DictationHistory& history, Pasteboard& pasteboard, Actions actions, Clock clock = {},
                       QObject* parent = nullptr);

    // Reads the entries again (also whenever the history changes).
    void load();

    QString search() const { return m_search; }
    void setSearch(const QString& search);
    QList<Row> rows() const { return m_rows; }
    // "3 Diktate"
    QString countText() const;
    // What the list shows without rows.
    QString emptyText() const;

    int selected() const { return m_selected; }
    bool hasSelection() const { return m_selected >= 0; }
    void select(int row);
    bool showsRawText() const { return m_showsRawText; }
    void setShowsRawText(bool shows);
    // The selected entry's text, or its recognition.
    QString detailText() const;

    void copy();
    void pasteAgain();
    void correct();
    void remove();
    static QString clearAllConfirmation();
    void clearAll();

    static QString timeText(const QDateTime& when, const QDateTime& now);
    static QString deliveryText(DictationDelivery delivery);
    // One line for the list: line breaks, tabs and other control characters
    // as spaces, at most `length` characters.
    static QString summaryOf(const QString& text, qsizetype length = 90);

signals:
    void changed();

private:
    DictationHistory& m_history;
    Pasteboard& m_pasteboard;
    Actions m_actions;
    Clock m_clock;
    QString m_search;
    QList<Row> m_rows;
    int m_selected = -1;
    bool m_showsRawText = false;
};
