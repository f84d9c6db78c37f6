#include "HotkeyDelegateBridge.h"

#include "AppState.h"

HotkeyDelegateBridge::HotkeyDelegateBridge(AppState* appState)
    : m_appState(appState)
{
}

void HotkeyDelegateBridge::hotkeyPressed()
{
    if (m_appState)
        QMetaObject::invokeMethod(m_appState, &AppState::startRecording, Qt::QueuedConnection);
}

void HotkeyDelegateBridge::hotkeyReleased()
{
    if (m_appState)
        QMetaObject::invokeMethod(m_appState, &AppState::stopRecording, Qt::QueuedConnection);
}
