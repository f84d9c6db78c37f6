#pragma once

#include "ComputeRates.h"

#include <stop_token>

// Times whisper.cpp itself on this computer: a model of tiny's dimensions
// made up in memory (SyntheticWhisperModel) encodes a 30 s window of
// silence, reads a prompt and takes decoding steps of five tokens, as a
// dictation with beam search does. About a second on two idle cores and
// 230 MB of memory while it runs; run it off the main thread. A stop
// request ends it after the part running then, with nothing measured.
class WhisperTimingProbe {
public:
    // The prompt's tokens: the vocabulary prompt's and the special ones.
    static constexpr int kPromptTokens = 228;

    static WhisperTimings measure(int threads, std::stop_token stop = {});
};
