#pragma once

#include <span>

// Tells a recording with speech in it from one of silence or quiet room
// noise: the level of its loudest 32 ms window (512 samples at 16 kHz, in
// dBFS) against a floor. Measured through the test desktop's microphone
// (docs/silence.md): espeak-ng speech peaks at -13.5 dBFS, the same 20 dB
// quieter at -33.5, a quiet room at -61.6, a louder room at -44.7, true
// silence at -97. The floor sits between the quiet speech and the room
// noise; a higher sensitivity (the "Empfindlichkeit" slider, 0.1...0.9)
// lowers it, so quieter speech still counts.
class SilenceFloor {
public:
    static constexpr int windowSize = 512;
    static constexpr double floorAtDefault = -40.0;        // dBFS at sensitivity 0.5
    static constexpr double decibelsPerSensitivity = 30.0; // 0.9 gives -52, 0.1 gives -28
    static constexpr double quietest = -120.0;              // what digital silence reads as

    // The floor in dBFS for the user's sensitivity.
    static double floor(double sensitivity);
    // The RMS level of the loudest whole window (or of the whole, when
    // shorter than one window) in dBFS; never below `quietest`.
    static double loudestWindowLevel(std::span<const float> samples);
    static bool isSilent(std::span<const float> samples, double sensitivity);
};
