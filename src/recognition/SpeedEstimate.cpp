#include "SpeedEstimate.h"

#include <QLocale>

#include <cmath>

namespace {

// Positions of whisper's audio encoder (30 s at 50 per second) and the mel
// frames in front of its two convolutions.
constexpr double kPositions = 1500.0;
constexpr double kFrames = 3000.0;
// Tokens whisper puts in front of the prompt and the text.
constexpr double kSpecialTokens = 4.0;
// Work outside the matrix products that does not grow with the model: the
// spectrogram of the 30 s window, tokenising, sampling.
constexpr double kFixedSeconds = 0.05;

double rate(const std::map<WeightType, double>& rates, WeightType type)
{
    const auto it = rates.find(type);
    return it == rates.end() ? 0.0 : it->second;
}

} // namespace

namespace SpeedEstimate {

RecognitionWorkload dictation(double seconds)
{
    return {150, static_cast<int>(std::lround(5.0 * seconds)), 5};
}

Work work(const ModelInfo& model, const RecognitionWorkload& workload)
{
    const ModelDimensions& d = model.dimensions;
    const double encoderWidth = d.encoderWidth;
    const double width = d.decoderWidth;
    const double mels = d.vocabulary > 51865 ? 128.0 : 80.0;
    Work w;
    // Encoder: two convolutions, then per layer four attention projections
    // and the 4× wide MLP (12 n² per position) plus the attention itself.
    w.convolution += 2.0 * kFrames * encoderWidth * mels * 3.0 + 2.0 * kPositions * encoderWidth * encoderWidth * 3.0;
    w.batch += d.encoderLayers * 2.0 * kPositions * 12.0 * encoderWidth * encoderWidth;
    w.attention += d.encoderLayers * 2.0 * 2.0 * kPositions * kPositions * encoderWidth;
    // Decoder: the cross-attention keys and values of every layer, once.
    w.batch += d.decoderLayers * 2.0 * kPositions * 2.0 * encoderWidth * width;
    // Per token and layer: self- and cross-attention projections (6 n²), the
    // MLP (8 n²), attention over the encoder's positions; then the logits.
    const double perToken = d.decoderLayers * 2.0 * 14.0 * width * width;
    const double attentionPerToken = d.decoderLayers * 2.0 * 2.0 * kPositions * width;
    const double logitsPerToken = 2.0 * d.vocabulary * width;
    const double prompt = workload.promptTokens + kSpecialTokens;
    w.batch += prompt * (perToken + logitsPerToken);
    w.attention += prompt * attentionPerToken;
    const double steps = (workload.outputTokens + 1.0) * workload.beams;
    w.step += steps * (perToken + logitsPerToken);
    w.attention += steps * attentionPerToken;
    return w;
}

std::optional<double> seconds(const ModelInfo& model, const ComputeRates& rates, const RecognitionWorkload& workload)
{
    if (model.engine != ModelEngine::whisper)
        return std::nullopt;
    const double batch = rate(rates.batch, model.weights);
    const double step = rate(rates.step, model.weights);
    const double convolution = rate(rates.batch, WeightType::f16);
    const double attention = rates.attention;
    if (batch <= 0.0 || step <= 0.0 || convolution <= 0.0 || attention <= 0.0)
        return std::nullopt;
    const Work w = work(model, workload);
    return kFixedSeconds
        + (w.batch / batch + w.step / step + w.attention / attention + w.convolution / convolution) / 1e9;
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
