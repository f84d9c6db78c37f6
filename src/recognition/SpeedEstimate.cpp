#include "SpeedEstimate.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Positions of whisper's audio encoder (30 s at 50 per second) and the mel
// frames in front of its two convolutions.
constexpr double kPositions = 1500.0;
constexpr double kFrames = 3000.0;
// Tokens whisper puts in front of the prompt and the text.
constexpr double kSpecialTokens = 4.0;
// Work outside the matrix products that does not grow with the model: the
// spectrogram of the 30 s window, tokenising, sampling. Much of it runs on
// one thread, which gets only its share of a busy processor.
constexpr double kFixedSeconds = 0.05;

// Parakeet: mel frames a second, the subsampling's factor and channels,
// the mel bands, the depthwise convolution's width, the durations the
// joint network can predict, and the frames a blank skips at most.
constexpr double kParakeetFramesPerSecond = 100.0;
constexpr double kParakeetSubsampling = 8.0;
constexpr double kParakeetChannels = 256.0;
constexpr double kParakeetMels = 128.0;
constexpr double kParakeetKernel = 9.0;
constexpr double kParakeetDurations = 5.0;
constexpr double kParakeetLongestSkip = 4.0;

// The Parakeet TDT work for a clip: a convolutional subsampling to one
// position per 80 ms, a conformer encoder over those positions, then one
// joint-network step per token and per skipped stretch of frames, and one
// prediction-network step per token.
SpeedEstimate::Work parakeetWork(const ModelInfo& model, const RecognitionWorkload& workload)
{
    const ModelDimensions& d = model.dimensions;
    const double width = d.encoderWidth;
    // Inputs under a second are padded to one.
    const double frames = std::max(1.0, workload.audioSeconds) * kParakeetFramesPerSecond;
    const double positions = std::ceil(frames / kParakeetSubsampling);
    const double window = 2.0 * positions - 1.0;
    SpeedEstimate::Work w;
    // A 3×3 convolution onto the channels, then twice a depthwise 3×3 one
    // followed by a pointwise one, each halving time and frequency.
    w.attention += 2.0 * (kParakeetMels / 2.0) * (frames / 2.0) * kParakeetChannels * 9.0;
    for (const double scale : {4.0, 8.0})
        w.attention += 2.0 * (kParakeetMels / scale) * (frames / scale) * kParakeetChannels * (9.0 + kParakeetChannels);
    w.batch += 2.0 * positions * (kParakeetMels / kParakeetSubsampling) * kParakeetChannels * width;
    // Per layer and position: two feed-forward modules (8 n² each), four
    // attention projections and the convolution module's pointwise products
    // (3 n²); the relative positions' projection over the whole window; the
    // attention over all positions and the depthwise convolution.
    w.batch += d.encoderLayers * 2.0 * (positions * 23.0 * width * width + window * width * width);
    w.attention += d.encoderLayers * 2.0
        * (2.0 * positions * positions * width + positions * window * width + positions * kParakeetKernel * width);
    const double predictor = d.decoderWidth;
    const double outputs = d.vocabulary + 1.0 + kParakeetDurations;
    const double tokens = workload.outputTokens;
    const double jointSteps = tokens + positions / kParakeetLongestSkip;
    w.step += jointSteps * 2.0 * (width * predictor + predictor * outputs);
    w.step += (tokens + 1.0) * (d.decoderLayers * 2.0 * 2.0 * predictor * 4.0 * predictor + 2.0 * predictor * predictor);
    return w;
}

template<typename Key> double rate(const std::map<Key, double>& rates, Key key)
{
    const auto it = rates.find(key);
    return it == rates.end() ? 0.0 : it->second;
}

// Whisper's mel bands: 128 for large-v3 and its turbo (whose vocabulary has
// one token more), else 80.
int melBands(const ModelInfo& model)
{
    return model.dimensions.vocabulary > 51865 ? 128 : 80;
}

// Whisper's work in the three parts whisper.cpp runs one after the other:
// the encoder (with the cross-attention's keys and values of every decoder
// layer), the prompt, and the decoding steps.
struct WhisperPhases {
    SpeedEstimate::Work encoder;
    SpeedEstimate::Work prompt;
    SpeedEstimate::Work steps;
};

WhisperPhases whisperPhases(const ModelInfo& model, const RecognitionWorkload& workload)
{
    const ModelDimensions& d = model.dimensions;
    const double encoderWidth = d.encoderWidth;
    const double width = d.decoderWidth;
    const double mels = melBands(model);
    WhisperPhases phases;
    // Encoder: two convolutions, then per layer four attention projections
    // and the 4× wide MLP (12 n² per position) plus the attention itself.
    SpeedEstimate::Work& e = phases.encoder;
    e.firstConvolution += 2.0 * kFrames * encoderWidth * mels * 3.0;
    e.convolution += 2.0 * kPositions * encoderWidth * encoderWidth * 3.0;
    e.batch += d.encoderLayers * 2.0 * kPositions * 12.0 * encoderWidth * encoderWidth;
    e.attention += d.encoderLayers * 2.0 * 2.0 * kPositions * kPositions * encoderWidth;
    e.activations += d.encoderLayers * kPositions * SpeedEstimate::kEncoderActivations * encoderWidth;
    // The convolutions' biases and GELU, the positions' sum.
    e.activations += (2.0 * kFrames + 3.0 * kPositions) * encoderWidth;
    // The cross-attention keys and values of every decoder layer, once.
    e.batch += d.decoderLayers * 2.0 * kPositions * 2.0 * encoderWidth * width;
    // Per token and layer: self- and cross-attention projections (6 n²), the
    // MLP (8 n²), attention over the encoder's positions; then the logits.
    const double perToken = d.decoderLayers * 2.0 * 14.0 * width * width;
    const double attentionPerToken = d.decoderLayers * 2.0 * 2.0 * kPositions * width;
    const double logitsPerToken = 2.0 * d.vocabulary * width;
    const double prompt = workload.promptTokens + kSpecialTokens;
    SpeedEstimate::Work& p = phases.prompt;
    p.batch += prompt * (perToken + logitsPerToken);
    p.attention += prompt * attentionPerToken;
    p.activations += prompt * d.decoderLayers * SpeedEstimate::kDecoderActivations * width;
    SpeedEstimate::Work& s = phases.steps;
    const double steps = (workload.outputTokens + 1.0) * workload.beams;
    s.step += steps * (perToken + logitsPerToken);
    // Each step also attends to the tokens before it: the prompt and, on
    // average, half of the text.
    const double selfAttentionPerToken = d.decoderLayers * 2.0 * 2.0 * (prompt + workload.outputTokens / 2.0) * width;
    s.stepAttention += steps * (attentionPerToken + selfAttentionPerToken);
    // The beams of a step run through each layer together.
    s.stepLayers += (workload.outputTokens + 1.0) * d.decoderLayers;
    return phases;
}

SpeedEstimate::Work sum(const SpeedEstimate::Work& a, const SpeedEstimate::Work& b)
{
    SpeedEstimate::Work w;
    w.batch = a.batch + b.batch;
    w.attention = a.attention + b.attention;
    w.firstConvolution = a.firstConvolution + b.firstConvolution;
    w.convolution = a.convolution + b.convolution;
    w.step = a.step + b.step;
    w.stepAttention = a.stepAttention + b.stepAttention;
    w.activations = a.activations + b.activations;
    w.stepLayers = a.stepLayers + b.stepLayers;
    return w;
}

// Seconds of the given work at the measured rates, for weights of the given
// type; none when a rate it needs was not measured.
std::optional<double> computeSeconds(const SpeedEstimate::Work& w, const ComputeRates& rates, WeightType weights,
                                     int bands)
{
    const auto needs = [](double work, double rate) { return work <= 0.0 || rate > 0.0; };
    const double batch = rate(rates.batch, weights);
    const double step = rate(rates.step, weights);
    const double convolution = rate(rates.batch, WeightType::f16);
    const double firstConvolution = rate(rates.firstConvolution, bands);
    if (!needs(w.batch, batch) || !needs(w.step, step) || !needs(w.convolution, convolution)
        || !needs(w.firstConvolution, firstConvolution) || !needs(w.attention, rates.attention)
        || !needs(w.stepAttention, rates.stepAttention) || !needs(w.activations, rates.activations)
        || !needs(w.stepLayers, rates.stepLayerSeconds))
        return std::nullopt;
    const auto part = [](double work, double rate) { return work > 0.0 ? work / rate : 0.0; };
    return w.stepLayers * rates.stepLayerSeconds
        + (part(w.batch, batch) + part(w.step, step) + part(w.attention, rates.attention)
           + part(w.stepAttention, rates.stepAttention) + part(w.convolution, convolution)
           + part(w.firstConvolution, firstConvolution) + part(w.activations, rates.activations))
        / 1e9;
}

// How much longer whisper.cpp took for each part of tiny's work than the
// measured rates give for it: what they leave out, found on this computer
// and under its load at the time (1 where whisper.cpp was not timed).
struct PhaseFactors {
    double encoder = 1.0;
    double prompt = 1.0;
    double step = 1.0;
};

PhaseFactors phaseFactors(const ComputeRates& rates)
{
    const WhisperTimings& timed = rates.whisper;
    PhaseFactors factors;
    if (timed.promptTokens <= kSpecialTokens)
        return factors;
    const ModelInfo& tiny = ModelCatalog::info(WhisperModel::tiny);
    const RecognitionWorkload oneStep{timed.promptTokens - static_cast<int>(kSpecialTokens), 0, WhisperTimings::kBeams};
    const WhisperPhases phases = whisperPhases(tiny, oneStep);
    const auto factor = [&](const SpeedEstimate::Work& work, double seconds) {
        const auto computed = computeSeconds(work, rates, WeightType::f16, melBands(tiny));
        return computed && *computed > 0.0 && seconds > 0.0 ? seconds / *computed : 1.0;
    };
    factors.encoder = factor(phases.encoder, timed.encoder);
    factors.prompt = factor(phases.prompt, timed.prompt);
    factors.step = factor(phases.steps, timed.step);
    return factors;
}

} // namespace

namespace SpeedEstimate {

RecognitionWorkload dictation(double seconds)
{
    return {150, static_cast<int>(std::lround(5.0 * seconds)), 5, seconds};
}

Work work(const ModelInfo& model, const RecognitionWorkload& workload)
{
    if (model.engine == ModelEngine::parakeet)
        return parakeetWork(model, workload);
    const WhisperPhases phases = whisperPhases(model, workload);
    return sum(sum(phases.encoder, phases.prompt), phases.steps);
}

std::optional<double> seconds(const ModelInfo& model, const ComputeRates& rates, const RecognitionWorkload& workload)
{
    const double fixed = kFixedSeconds / std::clamp(rates.oneThreadsShare, 0.05, 1.0);
    if (model.engine == ModelEngine::parakeet) {
        const auto computed = computeSeconds(parakeetWork(model, workload), rates, model.weights, melBands(model));
        return computed ? std::optional(fixed + *computed) : std::nullopt;
    }
    const WhisperPhases phases = whisperPhases(model, workload);
    const auto encoder = computeSeconds(phases.encoder, rates, model.weights, melBands(model));
    const auto prompt = computeSeconds(phases.prompt, rates, model.weights, melBands(model));
    const auto steps = computeSeconds(phases.steps, rates, model.weights, melBands(model));
    if (!encoder || !prompt || !steps)
        return std::nullopt;
    const PhaseFactors factors = phaseFactors(rates);
    return fixed + *encoder * factors.encoder + *prompt * factors.prompt + *steps * factors.step;
}

std::map<WhisperModel, double> forCatalog(const ComputeRates& rates, const RecognitionWorkload& workload)
{
    std::map<WhisperModel, double> estimates;
    for (const ModelInfo& row : ModelCatalog::rows()) {
        if (const auto estimate = seconds(row, rates, workload))
            estimates.emplace(row.model, *estimate);
    }
    return estimates;
}

QString waitText(double seconds)
{
    const QLocale german(QLocale::German);
    if (seconds >= 10.0)
        return QStringLiteral("≈ %1 s").arg(german.toString(std::lround(seconds)));
    return QStringLiteral("≈ %1 s").arg(german.toString(seconds, 'f', 1));
}

} // namespace SpeedEstimate
