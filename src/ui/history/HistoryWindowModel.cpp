#include "HistoryWindowModel.h"

#include "learning/DictationHistory.h"
#include "os/Pasteboard.h"

HistoryWindowModel::HistoryWindowModel(DictationHistory& history, Pasteboard& pasteboard, Actions actions, Clock clock,
                                       QObject* parent)
    : QObject(parent)
    , m_history(history)
    , m_pasteboard(pasteboard)
    , m_actions(std::move(actions))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    connect(&m_history, &DictationHistory::changed, this, &HistoryWindowModel::load);
    load();
}

void HistoryWindowModel::load()
{
    // The selection follows its entry, not its place.
    const qint64 selectedKey = hasSelection() ? m_rows.at(m_selected).key : 0;
    const QDateTime now = m_clock();
    m_rows.clear();
    m_selected = -1;
    for (const DictationRecord& record : m_history.entries(m_search)) {
        Row row;
        row.key = record.key;
        row.time = timeText(record.createdAt, now);
        row.application
            = record.application.isEmpty() ? QStringLiteral("Unbekanntes Programm") : summaryOf(record.application, 40);
        row.summary = summaryOf(record.text);
        row.deliveryText = deliveryText(record.delivery);
        row.text = record.text;
        row.rawText = record.rawText;
        if (row.key == selectedKey && selectedKey != 0)
            m_selected = int(m_rows.size());
        m_rows.append(std::move(row));
    }
    if (m_selected < 0 && !m_rows.isEmpty())
        m_selected = 0;
    emit changed();
}

void HistoryWindowModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    load();
}

QString HistoryWindowModel::countText() const
{
    return m_rows.size() == 1 ? QStringLiteral("1 Diktat") : QStringLiteral("%1 Diktate").arg(m_rows.size());
}

QString HistoryWindowModel::emptyText() const
{
    if (m_history.retention() == HistoryRetention::off)
        return QStringLiteral("Der Verlauf ist ausgeschaltet. In den Einstellungen unter „Allgemein“ lässt er sich "
                              "einschalten.");
    if (!m_search.isEmpty())
        return QStringLiteral("Kein Diktat enthält „%1“.").arg(summaryOf(m_search, 40));
    return QStringLiteral("Noch keine Diktate. Jedes Diktat erscheint hier, sobald es eingefügt wird.");
}

void HistoryWindowModel::select(int row)
{
    const int selected = row >= 0 && row < m_rows.size() ? row : -1;
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit changed();
}

void HistoryWindowModel::setShowsRawText(bool shows)
{
    if (shows == m_showsRawText)
        return;
    m_showsRawText = shows;
    emit changed();
}

QString HistoryWindowModel::detailText() const
{
    if (!hasSelection())
        return {};
    const Row& row = m_rows.at(m_selected);
    return m_showsRawText ? row.rawText : row.text;
}

void HistoryWindowModel::copy()
{
    if (hasSelection())
        m_pasteboard.setString(detailText());
}

void HistoryWindowModel::pasteAgain()
{
    if (hasSelection() && m_actions.pasteAgain)
        m_actions.pasteAgain(m_rows.at(m_selected).text);
}

void HistoryWindowModel::correct()
{
    if (hasSelection() && m_actions.correct)
        m_actions.correct(m_rows.at(m_selected).text);
}

void HistoryWindowModel::remove()
{
    if (!hasSelection())
        return;
    const int row = m_selected;
    m_history.remove(m_rows.at(row).key);
    // The next entry takes the removed one's place.
    if (!m_rows.isEmpty())
        select(std::min(row, int(m_rows.size()) - 1));
}

QString HistoryWindowModel::clearAllConfirmation()
{
    return QStringLiteral("Alle Diktate im Verlauf löschen? Das lässt sich nicht rückgängig machen.");
}

void HistoryWindowModel::clearAll()
{
    m_history.removeAll();
}

QString HistoryWindowModel::timeText(const QDateTime& when, const QDateTime& now)
{
    const QDateTime local = when.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    if (local.date() == today)
        return QStringLiteral("Heute, ") + time;
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Gestern, ") + time;
    return local.toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
}

QString HistoryWindowModel::deliveryText(DictationDelivery delivery)
{
    switch (delivery) {
    case DictationDelivery::delivered:
        return {};
    case DictationDelivery::pending:
        return QStringLiteral("Nicht bestätigt – vielleicht nicht angekommen");
    case DictationDelivery::targetGone:
        return QStringLiteral("Nicht zugestellt – das Fenster war geschlossen");
    case DictationDelivery::windowChanged:
        return QStringLiteral("Ohne Return – ein anderes Fenster war vorne");
    case DictationDelivery::notSent:
        return QStringLiteral("Nicht angekommen – der Desktop hat die Eingabe nicht angenommen");
    }
    return {};
}

QString HistoryWindowModel::summaryOf(const QString& text, qsizetype length)
{
    QString line;
    line.reserve(std::min(text.size(), length + 1));
    bool lastWasSpace = false;
    for (const QChar c : text) {
        const bool space = c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        if (space && (lastWasSpace || line.isEmpty()))
            continue;
        line += space ? QChar(u' ') : c;
        lastWasSpace = space;
        if (line.size() > length)
            break;
    }
    line = line.trimmed();
    if (line.size() > length) {
        line.truncate(length - 1);
        line = line.trimmed() + QChar(u'…');
    }
    return line;
}
