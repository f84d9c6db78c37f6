#pragma once

#include "audio/AudioCaptureDelegate.h"

#include <QPointer>

class AppState;

// Forwards each captured block to the coordinator as a new task on the main
// thread; nothing once the coordinator is gone.
class AudioCaptureDelegateBridge final : public AudioCaptureDelegate {
public:
    explicit AudioCaptureDelegateBridge(AppState* appState);

    void didCaptureSamples(std::vector<float> samples) override;

private:
    QPointer<AppState> m_appState;
};
