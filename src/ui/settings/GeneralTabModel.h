#pragma once

#include "core/HistoryRetention.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AppSettings;
class LoginItem;

// The "Allgemein" tab: the switch "Talvinko beim Anmelden starten" over the
// login item, and how long the history keeps past dictations. The switch shows the desktop's own registration, re-read
// each time the tab is shown; the setting records the last successful change.
class GeneralTabModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeneralTabModel)

public:
    GeneralTabModel(AppSettings& settings, LoginItem& loginItem, QObject* parent = nullptr);

    bool loginItemEnabled() const { return m_loginItemEnabled; }
    std::optional<QString> loginItemError() const { return m_loginItemError; }

    // The tab is shown: read the registration again.
    void refresh();
    // The user switched: register or unregister; on failure the switch
    // returns to the real status and the error is shown.
    void setLoginItemEnabled(bool enabled);

    // "Aus", "1 Tag", "7 Tage", "30 Tage", "Unbegrenzt", in that order.
    static QStringList retentionChoices();
    int retentionIndex() const;
    void setRetentionIndex(int index);
    // What the chosen retention means, for the caption under the choice.
    QString retentionCaption() const;

signals:
    void changed();

private:
    AppSettings& m_settings;
    LoginItem& m_loginItem;
    bool m_loginItemEnabled = false;
    std::optional<QString> m_loginItemError;
};
