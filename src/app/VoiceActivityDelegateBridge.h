#pragma once

#include "audio/VoiceActivityDelegate.h"

#include <QPointer>

class AppState;

// Forwards each closed speech segment to the coordinator as a new task on
// the main thread; nothing once the coordinator is gone.
class VoiceActivityDelegateBridge final : public VoiceActivityDelegate {
public:
    explicit VoiceActivityDelegateBridge(AppState* appState);

    void didDetectSpeechSegment(std::vector<float> samples) override;

private:
    QPointer<AppState> m_appState;
};
