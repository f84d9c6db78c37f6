#pragma once

#include "ComputeRates.h"
#include "core/ModelCatalog.h"

#include <QString>

#include <map>
#include <optional>

// What one recognition asks of a model: the initial prompt's tokens, the
// tokens the text takes, the beams that decode it, and the audio's length.
struct RecognitionWorkload {
    int promptTokens;
    int outputTokens;
    int beams;
    double audioSeconds = 0.0;
};

// The expected wait for a recognition, from a model's dimensions and weight
// type and this computer's measured ComputeRates. Whisper always encodes a
// 30-second window, so the audio's length only shows in the tokens; Parakeet
// encodes the audio as long as it is (at least a second) and takes no prompt
// and no beams. Where whisper.cpp itself was timed on tiny, each of a Whisper
// model's parts (encoder, prompt, decoding steps) is scaled by how much
// longer tiny's took than its measured rates give.
namespace SpeedEstimate {

// Values a column that the work around the products writes in a layer of
// width 1: an encoder layer's, and a decoder layer's (which has a
// cross-attention block besides).
constexpr double kEncoderActivations = 23.0;
constexpr double kDecoderActivations = 30.0;

// A dictation of the given length with the vocabulary prompt: about 5 tokens
// a second of German speech, a prompt of about 150 tokens, beam search of 5
// (for Whisper).
RecognitionWorkload dictation(double seconds);

// Floating-point operations of the recognition, split by the kind of
// product they run in.
struct Work {
    // Products of the weights over many columns (encoder, prompt).
    double batch = 0.0;
    // Attention over the encoder's positions (flash attention).
    double attention = 0.0;
    // The first convolution in front of the encoder, over the mel bands.
    double firstConvolution = 0.0;
    // The second one, in 16-bit floats.
    double convolution = 0.0;
    // Products of the weights over the beams, once per decoded token.
    double step = 0.0;
    // Attention of the beams' few rows over the encoder's positions, once
    // per decoded token.
    double stepAttention = 0.0;
    // Values written around the products over many columns (not operations).
    double activations = 0.0;
    // Decoder layers run over the beams (not operations): the work around
    // their products.
    double stepLayers = 0.0;
};
Work work(const ModelInfo& model, const RecognitionWorkload& workload);

// Seconds; none for a model this estimate does not know how to cost.
std::optional<double> seconds(const ModelInfo& model, const ComputeRates& rates, const RecognitionWorkload& workload);

// The estimate for every model of the catalog that has one.
std::map<WhisperModel, double> forCatalog(const ComputeRates& rates, const RecognitionWorkload& workload);

// "≈ 1,4 s" (German decimal comma; whole seconds from 10 s on).
QString waitText(double seconds);

} // namespace SpeedEstimate
