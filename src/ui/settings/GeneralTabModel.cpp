#include "GeneralTabModel.h"

#include "core/AppSettings.h"
#include "os/LoginItem.h"

#include <algorithm>
#include <iterator>

GeneralTabModel::GeneralTabModel(AppSettings& settings, LoginItem& loginItem, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_loginItem(loginItem)
{
}

void GeneralTabModel::refresh()
{
    m_loginItemEnabled = m_loginItem.isEnabled();
    emit changed();
}

void GeneralTabModel::setLoginItemEnabled(bool enabled)
{
    m_loginItemError.reset();
    const std::optional<QString> error = enabled ? m_loginItem.enable() : m_loginItem.disable();
    if (error) {
        m_loginItemError = error;
        m_loginItemEnabled = m_loginItem.isEnabled();
    } else {
        m_loginItemEnabled = enabled;
        m_settings.setLaunchAtLogin(enabled);
    }
    emit changed();
}

QStringList GeneralTabModel::retentionChoices()
{
    QStringList choices;
    for (HistoryRetention retention : HistoryRetentions::all)
        choices << HistoryRetentions::displayName(retention);
    return choices;
}

int GeneralTabModel::retentionIndex() const
{
    const auto* all = std::begin(HistoryRetentions::all);
    return int(std::find(all, std::end(HistoryRetentions::all), m_settings.historyRetention()) - all);
}

void GeneralTabModel::setRetentionIndex(int index)
{
    if (index < 0 || index >= int(std::size(HistoryRetentions::all)) || index == retentionIndex())
        return;
    m_settings.setHistoryRetention(HistoryRetentions::all[index]);
    emit changed();
}

QString GeneralTabModel::retentionCaption() const
{
    const QString kept = QStringLiteral("Der Verlauf hält die eingefügten Texte (nie den Ton) in der Datenbank von "
                                        "Talvinko auf diesem Rechner");
    switch (m_settings.historyRetention()) {
    case HistoryRetention::off:
        return QStringLiteral("Talvinko speichert keine Diktate; was im Verlauf stand, ist gelöscht.");
    case HistoryRetention::unlimited:
        return kept + QStringLiteral(", bis du sie löschst.");
    case HistoryRetention::oneDay:
    case HistoryRetention::sevenDays:
    case HistoryRetention::thirtyDays:
        break;
    }
    return kept
        + QStringLiteral("; ältere als %1 löscht Talvinko stündlich.")
              .arg(HistoryRetentions::displayName(m_settings.historyRetention()));
}
