#pragma once

#include "core/RecordingState.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class Pasteboard;
class PermissionProbe;

// What the tray panel and its context menu show and do: the state with its
// dot colour and text (a model load shows outside a recording), the accessibility warning, the last dictation with
// "Korrigieren"/"Kopieren", the history's entries, and the entries that
// open other windows. The
// shell feeds it the coordinator's published state and sets the actions
// that reach other windows; an action left unset disables its entry.
class MenuBarModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuBarModel)

public:
    struct Actions {
        std::function<void(const QString&)> correct;
        std::function<void()> openSettings;
        std::function<void()> openHelp;
        std::function<void()> openAbout;
        std::function<void()> openHistory;
        std::function<void()> pasteLast;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
    };

    MenuBarModel(Pasteboard& pasteboard, PermissionProbe& permissions, QObject* parent = nullptr);

    void setActions(Actions actions);
    void setOpenSettingsAction(std::function<void()> action);
    // "Verlauf…" and "Letztes Diktat einfügen" appear once set.
    void setHistoryActions(std::function<void()> openHistory, std::function<void()> pasteLast);
    void setRecordingState(RecordingState state);
    void setModelLoading(bool loading);
    void setLastTranscription(const QString& text);
    // Where the desktop reports no key release, a second press ends the
    // recording: the recording's text says so.
    void setSecondPressEnds(bool secondPressEnds);
    void setCanCheckForUpdates(bool canCheck);
    // Where dictations are recognised when it is not this computer (the
    // server in use, or that the last one fell back to the local model);
    // empty for local recognition.
    void setRecognitionNote(const QString& note);
    // Re-reads what is asked only when the panel is built (the permission).
    void refresh();

    RecordingState recordingState() const { return m_state; }
    bool isModelLoading() const { return m_modelLoading; }
    QString stateText() const;
    QColor stateDotColor() const { return stateDotColor(m_state, m_modelLoading); }
    bool showsAccessibilityWarning() const { return !m_trusted; }
    bool showsLastTranscription() const { return !m_lastTranscription.isEmpty(); }
    QString lastTranscription() const { return m_lastTranscription; }
    bool canOpenSettings() const { return bool(m_actions.openSettings); }
    QString settingsToolTip() const;
    bool showsRecognitionNote() const { return !m_recognitionNote.isEmpty(); }
    QString recognitionNote() const { return m_recognitionNote; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates && bool(m_actions.checkForUpdates); }

    static QString stateText(RecordingState state, bool modelLoading = false);
    static QColor stateDotColor(RecordingState state, bool modelLoading = false);

    // "Beheben": the prompt, then where the permission is granted.
    void fixAccessibility();
    // "Kopieren": the whole text replaces everything on the clipboard.
    void copyLastTranscription();
    void correct();
    void openSettings();
    void openHelp();
    void openAbout();
    // "Verlauf…" and "Letztes Diktat einfügen".
    void openHistory();
    void pasteLast();
    bool canOpenHistory() const { return bool(m_actions.openHistory); }
    bool canPasteLast() const { return bool(m_actions.pasteLast); }
    void checkForUpdates();
    void quit();

signals:
    void changed();

private:
    static void run(const std::function<void()>& action);

    Pasteboard& m_pasteboard;
    PermissionProbe& m_permissions;
    Actions m_actions;
    RecordingState m_state = RecordingState::idle;
    bool m_modelLoading = false;
    bool m_secondPressEnds = false;
    QString m_lastTranscription;
    QString m_recognitionNote;
    bool m_trusted = true;
    bool m_canCheckForUpdates = false;
};
