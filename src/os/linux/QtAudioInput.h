#pragma once

#include "os/AudioInput.h"

#include <memory>

// The default microphone through Qt Multimedia. The device is the one the
// sound server calls its default source (Qt 6.4's own default ignores it),
// opened in its preferred format; a capture thread of its own reads it and
// hands the frames over as 32-bit floats as soon as they arrive.
class QtAudioInput final : public AudioInput {
public:
    QtAudioInput();
    ~QtAudioInput() override;

    QtAudioInput(const QtAudioInput&) = delete;
    QtAudioInput& operator=(const QtAudioInput&) = delete;

    AudioInputFormat selectDefaultInput() override;
    std::optional<QString> start(std::shared_ptr<AudioInputSink> sink, int maxBlockFrames) override;
    void stop() override;
    bool canOpenDefaultInput() override;
    QList<AudioInputDevice> inputDevices() override;
    void setPreferredDevice(const QString& id) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
