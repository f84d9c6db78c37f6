#pragma once

#include <cstdint>
#include <vector>

// One synthesised chime: partials that all sound from the first frame, with
// a squared attack and release.
struct Chime {
    std::vector<double> frequencies; // Hz; partial k has weight 1 / (k + 1)
    double length;                   // seconds
    double release;                  // seconds; the attack is always 10 ms
    float amplitude;

    static Chime start(); // C, E, G
    static Chime stop();  // G, E

    // The gain of the frame: (frame / attack)^2 rising, ((frames - frame) /
    // release)^2 falling, 1 between, with the times in whole frames.
    float envelope(std::int64_t frame, double sampleRate) const;

    // The mono samples at sampleRate.
    std::vector<float> synthesize(double sampleRate) const;
};
