#include "Chime.h"

#include <cmath>
#include <cstdint>
#include <numbers>

Chime Chime::start()
{
    return {{523.25, 659.25, 783.99}, 0.15, 0.08, 0.25f};
}

Chime Chime::stop()
{
    return {{783.99, 659.25}, 0.12, 0.06, 0.2f};
}

float Chime::envelope(std::int64_t frame, double sampleRate) const
{
    const auto frames = static_cast<std::int64_t>(static_cast<std::uint32_t>(sampleRate * length));
    const auto attack = static_cast<std::int64_t>(sampleRate * 0.01);
    const auto releaseFrames = static_cast<std::int64_t>(sampleRate * release);
    if (frame < attack) {
        const float rise = static_cast<float>(frame) / static_cast<float>(attack);
        return rise * rise;
    }
    if (frame > frames - releaseFrames) {
        const float fall = static_cast<float>(frames - frame) / static_cast<float>(releaseFrames);
        return fall * fall;
    }
    return 1.0f;
}

std::vector<float> Chime::synthesize(double sampleRate) const
{
    const auto frames = static_cast<std::uint32_t>(sampleRate * length);
    const auto partials = static_cast<float>(frequencies.size());

    std::vector<float> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = i / sampleRate;
        float mix = 0.0f;
        for (std::size_t k = 0; k < frequencies.size(); ++k) {
            const auto phase = static_cast<float>((t + 0.002 * static_cast<double>(k)) * 2.0 * std::numbers::pi
                                                  * frequencies[k]);
            mix += std::sin(phase) * (1.0f / static_cast<float>(k + 1));
        }
        mix /= partials;

        samples[i] = mix * envelope(i, sampleRate) * amplitude;
    }
    return samples;
}
