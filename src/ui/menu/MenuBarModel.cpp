#include "MenuBarModel.h"

#include "os/Pasteboard.h"
#include "os/PermissionProbe.h"

MenuBarModel::MenuBarModel(Pasteboard& pasteboard, PermissionProbe& permissions, QObject* parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
    , m_permissions(permissions)
{
    m_trusted = m_permissions.isProcessTrusted();
}

void MenuBarModel::setActions(Actions actions)
{
    m_actions = std::move(actions);
    emit changed();
}

void MenuBarModel::setOpenSettingsAction(std::function<void()> action)
{
    m_actions.openSettings = std::move(action);
    emit changed();
}

void MenuBarModel::setRecordingState(RecordingState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit changed();
}

void MenuBarModel::setModelLoading(bool loading)
{
    if (loading == m_modelLoading)
        return;
    m_modelLoading = loading;
    emit changed();
}

void MenuBarModel::setLastTranscription(const QString& text)
{
    if (text == m_lastTranscription)
        return;
    m_lastTranscription = text;
    emit changed();
}

void MenuBarModel::setCanCheckForUpdates(bool canCheck)
{
    if (canCheck == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = canCheck;
    emit changed();
}

void MenuBarModel::refresh()
{
    m_trusted = m_permissions.isProcessTrusted();
    emit changed();
}

void MenuBarModel::setHistoryActions(std::function<void()> openHistory, std::function<void()> pasteLast)
{
    m_actions.openHistory = std::move(openHistory);
    m_actions.pasteLast = std::move(pasteLast);
    emit changed();
}

QString MenuBarModel::settingsToolTip() const
{
    if (canOpenSettings())
        return QStringLiteral("Einstellungen öffnen");
    return QStringLiteral("Das Einstellungsfenster gibt es in dieser Version noch nicht.");
}

void MenuBarModel::setSecondPressEnds(bool secondPressEnds)
{
    if (secondPressEnds == m_secondPressEnds)
        return;
    m_secondPressEnds = secondPressEnds;
    emit changed();
}

void MenuBarModel::setRecognitionNote(const QString& note)
{
    if (note == m_recognitionNote)
        return;
    m_recognitionNote = note;
    emit changed();
}

QString MenuBarModel::stateText() const
{
    if (m_secondPressEnds && m_state == RecordingState::recording)
        return QStringLiteral("Aufnahme... Drücke die Taste noch einmal, um sie zu beenden.");
    return stateText(m_state, m_modelLoading);
}

QString MenuBarModel::stateText(RecordingState state, bool modelLoading)
{
    // While the microphone is open, that is what the user needs to know.
    if (modelLoading && state != RecordingState::recording)
        return QStringLiteral("Modell wird geladen…");
    switch (state) {
    case RecordingState::idle:
        return QStringLiteral("Bereit");
    case RecordingState::recording:
        return QStringLiteral("Aufnahme...");
    case RecordingState::processing:
        return QStringLiteral("Verarbeitung...");
    }
    return {};
}

QColor MenuBarModel::stateDotColor(RecordingState state, bool modelLoading)
{
    if (modelLoading && state != RecordingState::recording)
        return stateDotColor(RecordingState::processing);
    switch (state) {
    case RecordingState::idle:
        return QColor(0x34, 0xc7, 0x59);
    case RecordingState::recording:
        return QColor(0xff, 0x3b, 0x30);
    case RecordingState::processing:
        return QColor(0xff, 0x95, 0x00);
    }
    return {};
}

void MenuBarModel::fixAccessibility()
{
    m_permissions.promptForAccessibility();
    m_permissions.openAccessibilitySettings();
}

void MenuBarModel::copyLastTranscription()
{
    if (m_lastTranscription.isEmpty())
        return;
    m_pasteboard.setString(m_lastTranscription);
}

void MenuBarModel::correct()
{
    if (m_actions.correct && !m_lastTranscription.isEmpty())
        m_actions.correct(m_lastTranscription);
}

void MenuBarModel::openSettings() { run(m_actions.openSettings); }

void MenuBarModel::openHelp() { run(m_actions.openHelp); }

void MenuBarModel::openAbout() { run(m_actions.openAbout); }

void MenuBarModel::openHistory() { run(m_actions.openHistory); }

void MenuBarModel::pasteLast() { run(m_actions.pasteLast); }

void MenuBarModel::checkForUpdates()
{
    if (canCheckForUpdates())
        m_actions.checkForUpdates();
}

void MenuBarModel::quit() { run(m_actions.quit); }

void MenuBarModel::run(const std::function<void()>& action)
{
    if (action)
        action();
}
