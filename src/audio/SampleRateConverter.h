#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

struct soxr;

// Turns the frames of one recording, block by block, into 16 kHz mono
// 32-bit float samples: channels are averaged, then libsoxr resamples. The
// resampler's state carries over from block to block, so block borders add
// nothing to the signal; every recording gets a converter of its own.
//
// A block of n input frames yields at most n x 16000 / inputRate samples
// (truncated). libsoxr hands out its output in bursts, so the converter keeps
// a queue that starts with kPrerollSamples zeros (50 ms of silence before the
// recording): with it every block yields exactly that many samples for the
// usual device rates instead of alternating short and long blocks.
class SampleRateConverter {
public:
    static constexpr double kTargetRate = 16000.0;
    static constexpr std::size_t kPrerollSamples = 800;

    // None when the input format cannot be converted (a rate that is not a
    // positive finite number, no channels) or libsoxr fails to set up.
    static std::unique_ptr<SampleRateConverter> create(double inputRate, int channelCount);
    ~SampleRateConverter();

    SampleRateConverter(const SampleRateConverter&) = delete;
    SampleRateConverter& operator=(const SampleRateConverter&) = delete;

    // Output capacity of a block of frameCount frames; none when it is not a
    // finite value within the unsigned 32-bit range.
    std::optional<std::size_t> capacityFor(std::size_t frameCount) const;

    // Converts frameCount interleaved frames. None when the block has to be
    // dropped (no sensible capacity, resampler failure); an empty block when
    // the frames yield no sample.
    std::optional<std::vector<float>> convert(const float* frames, std::size_t frameCount);

private:
    SampleRateConverter(double inputRate, int channelCount, soxr* resampler);

    double m_inputRate;
    int m_channelCount;
    soxr* m_resampler; // null when the input already runs at 16 kHz
    std::vector<float> m_mono;
    std::vector<float> m_pending; // resampled, not yet handed out, oldest first
    std::size_t m_pendingStart = 0;
};
