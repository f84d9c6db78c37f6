#include "VoiceActivityDelegateBridge.h"

#include "AppState.h"

VoiceActivityDelegateBridge::VoiceActivityDelegateBridge(AppState* appState)
    : m_appState(appState)
{
}

void VoiceActivityDelegateBridge::didDetectSpeechSegment(std::vector<float> samples)
{
    if (!m_appState)
        return;
    QMetaObject::invokeMethod(
        m_appState,
        [appState = m_appState, samples = std::move(samples)]() mutable {
            appState->handleSpeechSegment(std::move(samples));
        },
        Qt::QueuedConnection);
}
