#pragma once

#include "core/ModelCatalog.h"

#include <map>

// whisper.cpp's own seconds on this computer for a model of tiny's
// dimensions with 16-bit weights: the encoding (with the cross-attention's
// keys and values), a prompt of promptTokens tokens (the special ones
// included), one decoding step of kBeams beams. All zero when not measured.
struct WhisperTimings {
    static constexpr int kBeams = 5;
    double encoder = 0.0;
    double prompt = 0.0;
    double step = 0.0;
    int promptTokens = 0;
};

// How fast this computer multiplies matrices, per weight type, in GFLOP/s:
// `batch` for products over many columns (the audio encoder, the prompt),
// `step` for products over a handful of columns (one decoding step of the
// beams). Measured by ComputeProbe, used by SpeedEstimate.
struct ComputeRates {
    std::map<WeightType, double> batch;
    std::map<WeightType, double> step;
    // Attention as whisper.cpp runs it (flash attention, 16-bit keys and
    // values) over the encoder's 1500 positions.
    double attention = 0.0;
    // The same over the handful of query rows of one decoding step (the
    // beams): ggml takes a slower path for so few rows.
    double stepAttention = 0.0;
    // Whisper's first convolution, per number of mel bands: its products
    // have rows three times the bands long, which ggml multiplies far more
    // slowly than the others when that is not a multiple of its vector step.
    std::map<int, double> firstConvolution;
    // Values a second (in billions) that a layer's work around its products
    // writes over many columns: norms, biases, GELU, sums, the cache's copies.
    double activations = 0.0;
    // Seconds of that work for one decoder layer over the beams of a step.
    double stepLayerSeconds = 0.0;
    // The share of a processor that one thread got during the measurement:
    // below 1 while other programs keep the processors busy.
    double oneThreadsShare = 1.0;
    // What the parts above leave out of whisper.cpp's time (its threads'
    // barriers between operations, how its graphs use the caches) shows
    // against whisper.cpp's own times for tiny.
    WhisperTimings whisper;
    // The threads the measurement ran with (the engine's count at that moment).
    int threads = 0;
};
