#include "WhisperContext.h"

std::unique_ptr<WhisperContext> WhisperContext::create(const QString& modelPath)
{
    auto bridge = WhisperBridge::create(modelPath);
    if (!bridge)
        return nullptr;
    return std::unique_ptr<WhisperContext>(new WhisperContext(std::move(bridge)));
}

WhisperContext::WhisperContext(std::unique_ptr<WhisperBridge> bridge)
    : m_bridge(std::move(bridge))
    , m_queue(QString::fromLatin1(queueLabel))
{
}

WhisperContext::~WhisperContext()
{
    // The queue, destroyed first, runs this after every job before it.
    m_queue.async([this] { m_bridge.reset(); });
}

std::optional<QString> WhisperContext::transcribe(std::span<const float> samples,
                                                  const std::optional<QString>& language,
                                                  const std::optional<QString>& initialPrompt, int beamSize,
                                                  float temperature)
{
    std::optional<QString> result;
    sync([&](WhisperBridge& bridge) {
        result = bridge.transcribe(samples.data(), static_cast<std::int32_t>(samples.size()), language, initialPrompt,
                                   static_cast<std::int32_t>(beamSize), temperature);
    });
    return result;
}

void WhisperContext::sync(const std::function<void(WhisperBridge&)>& job)
{
    m_queue.sync([&] { job(*m_bridge); });
}
