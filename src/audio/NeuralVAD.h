#pragma once

#include <cstdint>

// A neural voice activity model the detector can use instead of its energy
// formula. It is recurrent: successive calls are successive windows of one
// stream.
class NeuralVAD {
public:
    virtual ~NeuralVAD() = default;

    // Probability 0...1 that the window holds speech; 0 on any failure.
    virtual float speechProbabilityForSamples(const float* samples, std::int32_t length) = 0;
    // Forgets the stream so far.
    virtual void resetState() = 0;
};
