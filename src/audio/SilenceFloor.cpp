#include "SilenceFloor.h"

#include <algorithm>
#include <cmath>

double SilenceFloor::floor(double sensitivity)
{
    const double clamped = std::clamp(std::isfinite(sensitivity) ? sensitivity : 0.5, 0.0, 1.0);
    return floorAtDefault - decibelsPerSensitivity * (clamped - 0.5);
}

double SilenceFloor::loudestWindowLevel(std::span<const float> samples)
{
    double loudest = 0.0; // mean square
    for (std::size_t start = 0; start < samples.size(); start += windowSize) {
        const std::span<const float> window = samples.subspan(start, std::min<std::size_t>(windowSize, samples.size() - start));
        // A short tail after whole windows is the detector's zero padding.
        if (window.size() < windowSize && start > 0)
            break;
        double sum = 0.0;
        for (float sample : window)
            sum += double(sample) * double(sample);
        loudest = std::max(loudest, sum / double(window.size()));
    }
    if (!(loudest > 0.0))
        return quietest;
    return std::max(quietest, 10.0 * std::log10(loudest));
}

bool SilenceFloor::isSilent(std::span<const float> samples, double sensitivity)
{
    return loudestWindowLevel(samples) < floor(sensitivity);
}
