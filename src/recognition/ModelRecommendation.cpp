#include "ModelRecommendation.h"

namespace ModelRecommendation {

std::optional<WhisperModel> recommend(const std::map<WhisperModel, double>& expectedSeconds, double limitSeconds)
{
    std::optional<WhisperModel> best;
    std::optional<WhisperModel> fastest;
    // allCases runs from the least to the most accurate model.
    for (const WhisperModel model : WhisperModels::allCases()) {
        const auto it = expectedSeconds.find(model);
        if (it == expectedSeconds.end())
            continue;
        if (it->second <= limitSeconds)
            best = model;
        if (!fastest || it->second < expectedSeconds.at(*fastest))
            fastest = model;
    }
    return best ? best : fastest;
}

} // namespace ModelRecommendation
