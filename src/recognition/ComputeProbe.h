#pragma once

#include "ComputeRates.h"

#include <span>
#include <stop_token>

// Measures this computer's ComputeRates with ggml itself, the library that
// runs the models: matrix products of each weight type and the work around
// them in a layer, over random data, for well under a second per type; then
// whisper.cpp's own times for a model of tiny's dimensions made up in memory
// (WhisperTimingProbe, about a second). Nothing is downloaded or read from
// disk: what a model costs depends on its dimensions and weight type only.
// Blocks for the time of the measurement; run it off the main thread. A stop
// request ends it after the part running then, with the rates measured so far.
class ComputeProbe {
public:
    // The weight types of the catalog's rows.
    static ComputeRates measure(int threads, std::stop_token stop = {});
    static ComputeRates measure(int threads, std::span<const WeightType> types, std::stop_token stop = {});
};
