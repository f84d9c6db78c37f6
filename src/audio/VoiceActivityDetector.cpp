#include "VoiceActivityDetector.h"

#include "NeuralVAD.h"
#include "VoiceActivityDelegate.h"
#include "core/Logging.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWindowMs = 32;

// Written with independent lanes so the compiler turns it into vector code
// without being allowed to reorder float additions in general.
float sumOfSquares(const float* samples, int count)
{
    constexpr int lanes = 8;
    float partial[lanes] = {};
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        for (int lane = 0; lane < lanes; ++lane)
            partial[lane] += samples[i + lane] * samples[i + lane];
    }
    for (; i < count; ++i)
        partial[0] += samples[i] * samples[i];
    float sum = 0.0f;
    for (float value : partial)
        sum += value;
    return sum;
}

} // namespace

VoiceActivityDetector::VoiceActivityDetector(std::unique_ptr<NeuralVAD> sileroVAD, QObject* parent)
    : QObject(parent)
    , m_sileroVAD(std::move(sileroVAD))
{
    if (m_sileroVAD)
        qCInfo(lcVAD, "[VAD] Using Silero VAD");
    else
        qCInfo(lcVAD, "[VAD] Using energy-based VAD");
}

VoiceActivityDetector::~VoiceActivityDetector() = default;

void VoiceActivityDetector::applySensitivity(float vadSensitivity)
{
    // A higher sensitivity lowers the bar a window has to clear.
    const float strictness = 1.0f - vadSensitivity;
    m_speechThreshold = m_sileroVAD ? strictness : strictness * 0.05f;
}

void VoiceActivityDetector::setDelegate(std::weak_ptr<VoiceActivityDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

int VoiceActivityDetector::silenceWindowsNeeded() const
{
    return std::max(1, m_silenceDurationMs / kWindowMs);
}

int VoiceActivityDetector::speechWindowsNeeded() const
{
    return std::max(1, m_minimumSpeechDurationMs / kWindowMs);
}

void VoiceActivityDetector::reset()
{
    m_residualBuffer.clear();
    m_speechBuffer.clear();
    if (m_sileroVAD)
        m_sileroVAD->resetState();
    m_isSpeaking = false;
    m_silenceWindowCount = 0;
    m_speechWindowCount = 0;
}

void VoiceActivityDetector::process(const float* samples, std::size_t count)
{
    m_residualBuffer.insert(m_residualBuffer.end(), samples, samples + count);
    std::size_t offset = 0;
    while (m_residualBuffer.size() - offset >= windowSize) {
        processWindow(m_residualBuffer.data() + offset);
        offset += windowSize;
    }
    m_residualBuffer.erase(m_residualBuffer.begin(), m_residualBuffer.begin() + static_cast<std::ptrdiff_t>(offset));
}

void VoiceActivityDetector::flush()
{
    if (!m_residualBuffer.empty()) {
        m_residualBuffer.resize(windowSize, 0.0f);
        processWindow(m_residualBuffer.data());
        m_residualBuffer.clear();
    }
    if (m_isSpeaking && !m_speechBuffer.empty() && m_speechWindowCount >= speechWindowsNeeded())
        deliver(std::move(m_speechBuffer));
    endSegment();
}

float VoiceActivityDetector::speechProbability(const float* window, int count)
{
    if (m_sileroVAD)
        return m_sileroVAD->speechProbabilityForSamples(window, count);
    const float rms = std::sqrt(sumOfSquares(window, count) / static_cast<float>(count));
    const float t = m_speechThreshold * -0.05f * 0.8f;
    const float x = (rms + t) * -100.0f;
    return 1.0f / (std::exp(x) + 1.0f);
}

void VoiceActivityDetector::processWindow(const float* window)
{
    const float probability = speechProbability(window, windowSize);
    if (probability >= m_speechThreshold) {
        if (!m_isSpeaking) {
            m_isSpeaking = true;
            m_speechWindowCount = 0;
        }
        m_silenceWindowCount = 0;
        ++m_speechWindowCount;
        m_speechBuffer.insert(m_speechBuffer.end(), window, window + windowSize);
        return;
    }
    if (!m_isSpeaking)
        return;
    m_speechBuffer.insert(m_speechBuffer.end(), window, window + windowSize);
    ++m_silenceWindowCount;
    if (m_silenceWindowCount < silenceWindowsNeeded())
        return;
    if (m_speechWindowCount >= speechWindowsNeeded())
        deliver(std::move(m_speechBuffer));
    endSegment();
}

void VoiceActivityDetector::deliver(std::vector<float> segment)
{
    if (m_delegate.expired())
        return;
    QMetaObject::invokeMethod(
        this,
        [delegate = m_delegate, segment = std::move(segment)]() mutable {
            if (const std::shared_ptr<VoiceActivityDelegate> receiver = delegate.lock())
                receiver->didDetectSpeechSegment(std::move(segment));
        },
        Qt::QueuedConnection);
}

void VoiceActivityDetector::endSegment()
{
    m_isSpeaking = false;
    m_silenceWindowCount = 0;
    m_speechWindowCount = 0;
    m_speechBuffer.clear();
}
