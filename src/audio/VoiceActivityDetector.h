#pragma once

#include "NeuralVAD.h"

#include <QObject>

#include <cstddef>
#include <memory>
#include <vector>

class VoiceActivityDelegate;

// Cuts the 16 kHz mono stream of a recording into speech segments. Every
// 512-sample window (32 ms) is speech when its probability reaches
// speechThreshold; a segment runs from the first speech window until enough
// consecutive silence, or until flush(), and is delivered when it holds
// enough speech windows. The probability comes from the neural model when
// the detector has one, otherwise from the window's energy. Main thread only.
class VoiceActivityDetector final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VoiceActivityDetector)

public:
    static constexpr int windowSize = 512;
    static constexpr int sampleRate = 16000;

    // Without a model the energy formula is used for good.
    explicit VoiceActivityDetector(std::unique_ptr<NeuralVAD> sileroVAD = nullptr, QObject* parent = nullptr);
    ~VoiceActivityDetector() override;

    float speechThreshold() const { return m_speechThreshold; }
    void setSpeechThreshold(float threshold) { m_speechThreshold = threshold; }
    // The threshold for the user's sensitivity (0.1...0.9, higher hears
    // quieter speech): 1 - sensitivity for the neural model, 5 % of that for
    // the energy formula. The default 0.5 gives 0.5 and 0.025.
    void applySensitivity(float vadSensitivity);

    int silenceDurationMs() const { return m_silenceDurationMs; }
    void setSilenceDurationMs(int ms) { m_silenceDurationMs = ms; }
    int minimumSpeechDurationMs() const { return m_minimumSpeechDurationMs; }
    void setMinimumSpeechDurationMs(int ms) { m_minimumSpeechDurationMs = ms; }

    // Held weakly; deliveries are posted to the main thread.
    void setDelegate(std::weak_ptr<VoiceActivityDelegate> delegate);

    const NeuralVAD* sileroVAD() const { return m_sileroVAD.get(); }
    bool isSpeaking() const { return m_isSpeaking; }

    // Forgets everything: pending samples, the open segment, the model state.
    void reset();
    // Feeds samples of any length.
    void process(const float* samples, std::size_t count);
    void process(const std::vector<float>& samples) { process(samples.data(), samples.size()); }
    // Ends the recording: the incomplete last window is padded with zeros and
    // processed, and the open segment closes.
    void flush();

    float speechProbability(const float* window, int count);
    void processWindow(const float* window);

private:
    int silenceWindowsNeeded() const;
    int speechWindowsNeeded() const;
    void deliver(std::vector<float> segment);
    void endSegment();

    float m_speechThreshold = 0.5f;
    int m_silenceDurationMs = 800;
    int m_minimumSpeechDurationMs = 200;
    std::weak_ptr<VoiceActivityDelegate> m_delegate;
    std::unique_ptr<NeuralVAD> m_sileroVAD;
    std::vector<float> m_residualBuffer;
    std::vector<float> m_speechBuffer;
    bool m_isSpeaking = false;
    int m_silenceWindowCount = 0;
    int m_speechWindowCount = 0;
};
