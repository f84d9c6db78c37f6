#pragma once

#include "core/HotkeyConfiguration.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ToggleShortcut;

// Where the desktop reports no key releases (GNOME before 48): the offer to
// create the desktop's shortcut that runs `talvinko --toggle`, shared by the
// set-up's key step and the settings' key tab. Nothing is created before
// the user asks; once created, the shortcut follows the configured key.
class ToggleShortcutOffer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleShortcutOffer)

public:
    // The configured key; none is the Fn key.
    using ConfiguredKey = std::function<std::optional<HotkeyConfiguration>()>;

    ToggleShortcutOffer(ToggleShortcut& shortcut, ConfiguredKey configuredKey, QObject* parent = nullptr);
    ~ToggleShortcutOffer() override;

    // Shown, and dictating takes two presses, only where the desktop
    // reports no releases.
    bool isShown() const;
    QString explanation() const;
    // What has been done so far; empty before anything was.
    QString status() const;
    // The status is a problem (shown in orange).
    bool isProblem() const;
    QString actionText() const;
    bool isActionEnabled() const;

    // Creates the shortcut, or removes it when it exists.
    void act();
    // The configured key changed: an existing shortcut moves to it.
    void keyChanged();

signals:
    void changed();

private:
    HotkeyConfiguration key() const;
    QString keyName() const;
    void follow();

    ToggleShortcut& m_shortcut;
    ConfiguredKey m_configuredKey;
};
