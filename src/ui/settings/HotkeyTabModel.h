#pragma once

#include "os/KeyBindingGuide.h"

#include <QObject>
#include <QString>

#include <optional>

class AppState;
class ToggleShortcutOffer;

// The "Hotkey" tab: the push-to-talk key with its name and its recording,
// the target application and the automatic Return with its delay.
class HotkeyTabModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HotkeyTabModel)

public:
    static constexpr int delayMaximum = 1000;
    static constexpr int delayStep = 50;

    explicit HotkeyTabModel(AppState& appState, QObject* parent = nullptr);
    ~HotkeyTabModel() override;

    // The key's name by the settings window's table, e.g. "Fn", "⌃⌥Space".
    QString hotkeyName() const;
    // Said next to the key when it is Fn and the keyboard never reports Fn.
    std::optional<QString> fnNotReported() const;
    bool isRecordingKey() const { return m_isRecordingKey; }
    // "Taste drücken..." while recording, else "Hotkey ändern".
    QString recordButtonText() const;
    // Starts recording the next key, or cancels a running recording.
    void toggleRecording();
    // The tab is hidden: a recording does not outlive it.
    void cancelRecording();

    // Where the desktop binds the key itself: how to bind the chosen key.
    void setKeyBindingGuide(const KeyBindingGuide* guide);
    // Where the desktop may report no key releases: GNOME's toggle shortcut.
    void setToggleShortcutOffer(ToggleShortcutOffer* offer) { m_toggleOffer = offer; }
    ToggleShortcutOffer* toggleShortcutOffer() const { return m_toggleOffer; }
    std::optional<KeyBindingGuide::Guide> keyBinding() const;

    bool restoreTargetApp() const;
    void setRestoreTargetApp(bool on);
    bool autoSendReturn() const;
    void setAutoSendReturn(bool on);
    // The delay row and the tip are dimmed and inert while Return is off.
    bool delayEnabled() const { return autoSendReturn(); }
    int autoSendDelay() const;
    // Stores the integer part of the slider's value.
    void setAutoSendDelay(double milliseconds);
    QString delayLabel() const;

signals:
    void changed();

private:
    AppState& m_appState;
    bool m_isRecordingKey = false;
    const KeyBindingGuide* m_guide = nullptr;
    KeyBindingGuide::Subscription m_guideSubscription;
    ToggleShortcutOffer* m_toggleOffer = nullptr;
};
