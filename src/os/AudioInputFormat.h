#pragma once

// The native format of an input device: how many frames per second it
// delivers and how many interleaved channels each frame holds. Both are zero
// when there is no input device.
struct AudioInputFormat {
    double sampleRate = 0.0;
    int channelCount = 0;
};
