#pragma once

#include "core/ModelCatalog.h"

#include <map>

// How fast this computer multiplies matrices, per weight type, in GFLOP/s:
// `batch` for products over many columns (the audio encoder, the prompt),
// `step` for products over a handful of columns (one decoding step of the
// beams). Measured by ComputeProbe, used by SpeedEstimate.
struct ComputeRates {
    std::map<WeightType, double> batch;
    std::map<WeightType, double> step;
    // The threads the measurement ran with (the engine's count at that moment).
    int threads = 0;
};
