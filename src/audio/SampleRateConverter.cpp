#include "SampleRateConverter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

std::unique_ptr<SampleRateConverter> SampleRateConverter::create(double inputRate, int channelCount)
{
    if (!std::isfinite(inputRate) || inputRate <= 0.0 || channelCount < 1)
        return nullptr;
    soxr* resampler = nullptr;
    if (inputRate != kTargetRate) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        resampler = soxr_create(inputRate, kTargetRate, 1, &error, &io, &quality, &runtime);
        if (error || !resampler) {
            soxr_delete(resampler);
            return nullptr;
        }
    }
    return std::unique_ptr<SampleRateConverter>(new SampleRateConverter(inputRate, channelCount, resampler));
}

SampleRateConverter::SampleRateConverter(double inputRate, int channelCount, soxr* resampler)
    : m_inputRate(inputRate)
    , m_channelCount(channelCount)
    , m_resampler(resampler)
{
    if (m_resampler)
        m_pending.assign(kPrerollSamples, 0.0f);
}

SampleRateConverter::~SampleRateConverter()
{
    soxr_delete(m_resampler);
}

std::optional<std::size_t> SampleRateConverter::capacityFor(std::size_t frameCount) const
{
    const double capacity = std::trunc(static_cast<double>(frameCount) * kTargetRate / m_inputRate);
    if (!std::isfinite(capacity) || capacity < 0.0
        || capacity > static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    return static_cast<std::size_t>(capacity);
}

std::optional<std::vector<float>> SampleRateConverter::convert(const float* frames, std::size_t frameCount)
{
    const std::optional<std::size_t> capacity = capacityFor(frameCount);
    if (!capacity)
        return std::nullopt;

    // Down-mix: the mean of the channels keeps the level of a signal that is
    // the same on every channel.
    const float* mono = frames;
    if (m_channelCount > 1) {
        m_mono.resize(frameCount);
        const float scale = 1.0f / static_cast<float>(m_channelCount);
        for (std::size_t i = 0; i < frameCount; ++i) {
            const float* frame = frames + i * static_cast<std::size_t>(m_channelCount);
            float sum = 0.0f;
            for (int c = 0; c < m_channelCount; ++c)
                sum += frame[c];
            m_mono[i] = sum * scale;
        }
        mono = m_mono.data();
    }

    if (!m_resampler)
        return std::vector<float>(mono, mono + frameCount);

    // Room for what libsoxr may release at once: this block's share plus the
    // filter's backlog. A null input would mean end of stream to libsoxr, so
    // an empty block never reaches it.
    std::size_t offset = 0;
    while (offset < frameCount) {
        const std::size_t room = *capacity + 4096;
        const std::size_t queued = m_pending.size();
        m_pending.resize(queued + room);
        std::size_t consumed = 0;
        std::size_t produced = 0;
        const soxr_error_t error = soxr_process(m_resampler, mono + offset, frameCount - offset, &consumed,
                                                m_pending.data() + queued, room, &produced);
        m_pending.resize(queued + produced);
        if (error)
            return std::nullopt;
        offset += consumed;
        if (consumed == 0 && produced == 0)
            break;
    }

    const std::size_t available = m_pending.size() - m_pendingStart;
    const std::size_t length = std::min(*capacity, available);
    const auto first = m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingStart);
    std::vector<float> block(first, first + static_cast<std::ptrdiff_t>(length));
    m_pendingStart += length;
    if (m_pendingStart == m_pending.size()) {
        m_pending.clear();
        m_pendingStart = 0;
    } else if (m_pendingStart > m_pending.size() / 2) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingStart));
        m_pendingStart = 0;
    }
    return block;
}
