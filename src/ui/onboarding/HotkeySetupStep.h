#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class KeyBindingGuide;
class KeyBindingPanel;
class QLabel;
class QPushButton;
class ToggleShortcutOffer;
class ToggleShortcutPanel;

// The push-to-talk key: shows the current key, records another one through
// the hotkey manager ("Taste ändern"), and confirms a recorded key. Where the
// keyboard never reports Fn while Fn is the key, it says so in the key box's
// place and asks for another key.
class HotkeySetupStep final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HotkeySetupStep)

public:
    // With a guide, the desktop binds the key: the step shows how, and a
    // press of the bound key (a dictation starting) passes the test. With a
    // toggle offer, the step offers the desktop's toggle shortcut where the
    // desktop reports no releases; a dictation starting passes the test too.
    HotkeySetupStep(AppState& appState, std::function<void()> onContinue, QWidget* parent = nullptr,
                    const KeyBindingGuide* guide = nullptr, ToggleShortcutOffer* toggleOffer = nullptr);
    ~HotkeySetupStep() override;

    bool isRecordingKey() const { return m_isRecordingKey; }
    bool testPassed() const { return m_testPassed; }
    // The key box's text, e.g. "Fn" or "A".
    QString keyName() const;
    // The Fn key is set but this keyboard cannot press it.
    bool isFnUnavailable() const;

    // Starts or cancels key recording.
    void toggleRecording();

    // For tests and pictures.
    QPushButton* recordButton() const { return m_recordButton; }
    QPushButton* continueButton() const { return m_continue; }
    QLabel* keyBox() const { return m_keyBox; }
    QLabel* fnHint() const { return m_fnHint; }
    QLabel* confirmation() const { return m_confirmation; }
    QLabel* instruction() const { return m_instruction; }
    KeyBindingPanel* keyBinding() const { return m_keyBinding; }
    ToggleShortcutPanel* toggleShortcut() const { return m_toggleShortcut; }

    static inline const QString fnUnavailableText
        = QStringLiteral("Diese Tastatur meldet die Fn-Taste nicht, sie kann hier nicht als Hotkey dienen. "
                         "Klicke auf „Taste ändern“ und drücke eine andere Taste, zum Beispiel F5, Rollen oder Pause.");

private:
    void keyRecorded();
    void refresh();

    AppState& m_appState;
    const KeyBindingGuide* m_guide;
    std::shared_ptr<void> m_guideSubscription;
    KeyBindingPanel* m_keyBinding = nullptr;
    ToggleShortcutPanel* m_toggleShortcut = nullptr;
    bool m_isRecordingKey = false;
    bool m_testPassed = false;
    QLabel* m_keyBox;
    QLabel* m_fnHint;
    QPushButton* m_recordButton;
    QLabel* m_confirmation;
    QLabel* m_instruction;
    QPushButton* m_continue;
};
