#include "GeneralTabModel.h"

#include "core/AppSettings.h"
#include "os/LoginItem.h"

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
