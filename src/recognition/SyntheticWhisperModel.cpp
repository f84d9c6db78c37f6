#include "SyntheticWhisperModel.h"

#include <whisper.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// whisper.cpp's file layout: "ggml", the dimensions, the mel filters, the
// vocabulary (none here: whisper.cpp names the missing tokens itself), then
// every tensor with its name, shape and data.
constexpr std::uint32_t kMagic = 0x67676d6c;
constexpr std::int32_t kAudioPositions = 1500;
constexpr std::int32_t kTextPositions = 448;
constexpr std::int32_t kHeadWidth = 64;
constexpr std::int32_t kFftBins = 201;
constexpr std::int32_t kHalfFloats = 1;
// 64 KiB of noise, repeated through every tensor.
constexpr std::size_t kNoiseBytes = 65536;

void append(std::vector<std::uint8_t>& bytes, const void* data, std::size_t size)
{
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}

void appendInt(std::vector<std::uint8_t>& bytes, std::int32_t value)
{
    append(bytes, &value, sizeof value);
}

// Values in [-0.05, 0.05): small enough that the activations stay in range
// through the layers, the same on every run.
std::vector<float> noiseValues(std::size_t count)
{
    std::vector<float> values(count);
    std::uint32_t state = 1;
    for (float& value : values) {
        state = state * 1664525u + 1013904223u;
        value = (static_cast<float>(state >> 8) / static_cast<float>(1u << 24) - 0.5f) * 0.1f;
    }
    return values;
}

} // namespace

SyntheticWhisperModel::SyntheticWhisperModel(const ModelDimensions& dimensions, int melBands)
{
    const std::vector<float> floats = noiseValues(kNoiseBytes / sizeof(float));
    m_floatNoise.resize(kNoiseBytes);
    std::memcpy(m_floatNoise.data(), floats.data(), kNoiseBytes);
    const std::vector<float> values = noiseValues(kNoiseBytes / sizeof(ggml_fp16_t));
    std::vector<ggml_fp16_t> halves(values.size());
    ggml_fp32_to_fp16_row(values.data(), halves.data(), static_cast<std::int64_t>(values.size()));
    m_halfNoise.resize(kNoiseBytes);
    std::memcpy(m_halfNoise.data(), halves.data(), kNoiseBytes);

    const std::int32_t width = dimensions.encoderWidth;
    Part header;
    append(header.bytes, &kMagic, sizeof kMagic);
    for (const std::int32_t value :
         {dimensions.vocabulary, kAudioPositions, width, width / kHeadWidth, dimensions.encoderLayers, kTextPositions,
          dimensions.decoderWidth, dimensions.decoderWidth / kHeadWidth, dimensions.decoderLayers, melBands,
          kHalfFloats})
        appendInt(header.bytes, value);
    appendInt(header.bytes, melBands);
    appendInt(header.bytes, kFftBins);
    m_parts.push_back(std::move(header));
    m_parts.push_back(Part{{}, std::uint64_t{sizeof(float)} * melBands * kFftBins, false});
    Part vocabulary;
    appendInt(vocabulary.bytes, 0);
    m_parts.push_back(std::move(vocabulary));

    addTensor("encoder.positional_embedding", {width, kAudioPositions}, false);
    addTensor("encoder.conv1.weight", {3, melBands, width}, true);
    addTensor("encoder.conv1.bias", {1, width}, false);
    addTensor("encoder.conv2.weight", {3, width, width}, true);
    addTensor("encoder.conv2.bias", {1, width}, false);
    for (int layer = 0; layer < dimensions.encoderLayers; ++layer)
        addBlock("encoder", layer, width, false);
    addTensor("encoder.ln_post.weight", {width}, false);
    addTensor("encoder.ln_post.bias", {width}, false);

    const std::int32_t text = dimensions.decoderWidth;
    addTensor("decoder.positional_embedding", {text, kTextPositions}, false);
    addTensor("decoder.token_embedding.weight", {text, dimensions.vocabulary}, true);
    for (int layer = 0; layer < dimensions.decoderLayers; ++layer)
        addBlock("decoder", layer, text, true);
    addTensor("decoder.ln.weight", {text}, false);
    addTensor("decoder.ln.bias", {text}, false);
}

void SyntheticWhisperModel::addTensor(const char* name, std::vector<std::int32_t> shape, bool halfFloats)
{
    Part header;
    const auto nameLength = static_cast<std::int32_t>(std::strlen(name));
    appendInt(header.bytes, static_cast<std::int32_t>(shape.size()));
    appendInt(header.bytes, nameLength);
    appendInt(header.bytes, halfFloats ? 1 : 0);
    std::uint64_t values = 1;
    for (const std::int32_t extent : shape) {
        appendInt(header.bytes, extent);
        values *= static_cast<std::uint64_t>(extent);
    }
    append(header.bytes, name, static_cast<std::size_t>(nameLength));
    m_parts.push_back(std::move(header));
    m_parts.push_back(Part{{}, values * (halfFloats ? sizeof(ggml_fp16_t) : sizeof(float)), halfFloats});
}

// One residual block: self-attention, for the decoder cross-attention, and
// the MLP four times as wide, each behind a layer norm.
void SyntheticWhisperModel::addBlock(const char* prefix, int layer, int width, bool crossAttention)
{
    const std::string block = std::string(prefix) + ".blocks." + std::to_string(layer) + ".";
    const auto tensor = [&](const std::string& name, std::vector<std::int32_t> shape, bool halfFloats) {
        addTensor((block + name).c_str(), std::move(shape), halfFloats);
    };
    std::vector<std::string> attentions{"attn"};
    if (crossAttention)
        attentions.emplace_back("cross_attn");
    for (const std::string& attention : attentions) {
        tensor(attention + ".query.weight", {width, width}, true);
        tensor(attention + ".query.bias", {width}, false);
        tensor(attention + ".key.weight", {width, width}, true);
        tensor(attention + ".value.weight", {width, width}, true);
        tensor(attention + ".value.bias", {width}, false);
        tensor(attention + ".out.weight", {width, width}, true);
        tensor(attention + ".out.bias", {width}, false);
        tensor(attention + "_ln.weight", {width}, false);
        tensor(attention + "_ln.bias", {width}, false);
    }
    tensor("mlp.0.weight", {width, 4 * width}, true);
    tensor("mlp.0.bias", {4 * width}, false);
    tensor("mlp.2.weight", {4 * width, width}, true);
    tensor("mlp.2.bias", {width}, false);
    tensor("mlp_ln.weight", {width}, false);
    tensor("mlp_ln.bias", {width}, false);
}

std::size_t SyntheticWhisperModel::read(void* output, std::size_t size)
{
    auto* out = static_cast<std::uint8_t*>(output);
    std::size_t done = 0;
    while (done < size && !atEnd()) {
        const Part& part = m_parts[m_part];
        const std::uint64_t length = part.bytes.empty() ? part.noiseBytes : part.bytes.size();
        std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(length - m_offset, size - done));
        if (!part.bytes.empty()) {
            std::memcpy(out + done, part.bytes.data() + m_offset, count);
        } else {
            const std::vector<std::uint8_t>& noise = part.halfFloats ? m_halfNoise : m_floatNoise;
            const std::size_t at = static_cast<std::size_t>(m_offset % noise.size());
            count = std::min(count, noise.size() - at);
            std::memcpy(out + done, noise.data() + at, count);
        }
        done += count;
        m_offset += count;
        if (m_offset == length) {
            ++m_part;
            m_offset = 0;
        }
    }
    return done;
}

bool SyntheticWhisperModel::atEnd() const
{
    return m_part >= m_parts.size();
}

whisper_model_loader SyntheticWhisperModel::loader()
{
    m_part = 0;
    m_offset = 0;
    whisper_model_loader loader{};
    loader.context = this;
    loader.read = [](void* context, void* output, std::size_t size) {
        return static_cast<SyntheticWhisperModel*>(context)->read(output, size);
    };
    loader.eof = [](void* context) { return static_cast<SyntheticWhisperModel*>(context)->atEnd(); };
    loader.close = [](void*) {};
    return loader;
}
