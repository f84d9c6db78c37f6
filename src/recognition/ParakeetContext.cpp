#include "ParakeetContext.h"

#include "WhisperContext.h"

#include <cstdint>

std::unique_ptr<ParakeetContext> ParakeetContext::create(const QString& modelPath)
{
    auto bridge = ParakeetBridge::create(modelPath);
    if (!bridge)
        return nullptr;
    return std::unique_ptr<ParakeetContext>(new ParakeetContext(std::move(bridge)));
}

ParakeetContext::ParakeetContext(std::unique_ptr<ParakeetBridge> bridge)
    : m_bridge(std::move(bridge))
    , m_queue(QString::fromLatin1(WhisperContext::queueLabel))
{
}

ParakeetContext::~ParakeetContext()
{
    // The queue, destroyed first, runs this after every job before it.
    m_queue.async([this] { m_bridge.reset(); });
}

std::optional<QString> ParakeetContext::transcribe(std::span<const float> samples)
{
    std::optional<QString> result;
    sync([&](ParakeetBridge& bridge) {
        result = bridge.transcribe(samples.data(), static_cast<std::int32_t>(samples.size()));
    });
    return result;
}

void ParakeetContext::sync(const std::function<void(ParakeetBridge&)>& job)
{
    m_queue.sync([&] { job(*m_bridge); });
}
