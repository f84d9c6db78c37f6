#include "CorrectionsTabModel.h"

#include "learning/CorrectionStore.h"

CorrectionsTabModel::CorrectionsTabModel(CorrectionStore* store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

QString CorrectionsTabModel::countText() const
{
    return QString::number(m_rows.size()) + QStringLiteral(" Korrekturen");
}

QString CorrectionsTabModel::confidenceText(double confidence)
{
    return QStringLiteral("Konfidenz: ") + QString::asprintf("%.0f%%", confidence * 100);
}

CorrectionsTabModel::Row CorrectionsTabModel::rowFor(const Correction& c)
{
    return Row{c.id,
               c.wrongText,
               c.correctText,
               QString::number(c.frequency) + QStringLiteral("x verwendet"),
               // The user's own word needs no confidence: it applies anyway.
               c.isExplicit ? QStringLiteral("Von dir vorgegeben") : confidenceText(c.confidence),
               c.confidence >= automaticConfidence};
}

void CorrectionsTabModel::load()
{
    m_rows.clear();
    const QList<Correction> corrections = m_store ? m_store->allCorrections().value_or(QList<Correction>())
                                                  : QList<Correction>();
    for (const Correction& c : corrections)
        m_rows.append(rowFor(c));
    emit changed();
}

QString CorrectionsTabModel::deleteAllConfirmation()
{
    return QStringLiteral("Alle gelernten Korrekturen löschen? Talvinko lernt danach von vorn.");
}

void CorrectionsTabModel::removeAll()
{
    if (m_store)
        m_store->removeAllCorrections();
    load();
}

void CorrectionsTabModel::remove(int row)
{
    if (m_store && row >= 0 && row < m_rows.size() && m_rows[row].id)
        m_store->removeCorrection(*m_rows[row].id);
    load();
}
