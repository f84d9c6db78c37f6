#include "AudioCaptureDelegateBridge.h"

#include "AppState.h"

AudioCaptureDelegateBridge::AudioCaptureDelegateBridge(AppState* appState)
    : m_appState(appState)
{
}

void AudioCaptureDelegateBridge::didCaptureSamples(std::vector<float> samples)
{
    if (!m_appState)
        return;
    QMetaObject::invokeMethod(
        m_appState, [appState = m_appState, samples = std::move(samples)] { appState->handleAudioBuffer(samples); },
        Qt::QueuedConnection);
}
