#pragma once

#include "core/ModelCatalog.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct whisper_model_loader;

// A whisper.cpp model file of the given dimensions with 16-bit weights of no
// meaning, made up while whisper.cpp reads it, so that whisper.cpp can be
// timed on this computer without a model file: what a model costs to run
// depends on its dimensions and weight type, not on its weights. Only the
// file's layout is kept in memory, not its weights.
class SyntheticWhisperModel {
public:
    SyntheticWhisperModel(const ModelDimensions& dimensions, int melBands);

    // Reads the file from the start, for whisper_init_with_params; this
    // object must outlive the loader's use.
    whisper_model_loader loader();

private:
    // The file as a sequence of parts: bytes as they stand, or a tensor's
    // data of the given length, made of repeated noise.
    struct Part {
        std::vector<std::uint8_t> bytes;
        std::uint64_t noiseBytes = 0;
        bool halfFloats = false;
    };

    void addTensor(const char* name, std::vector<std::int32_t> shape, bool halfFloats);
    void addBlock(const char* prefix, int layer, int width, bool crossAttention);
    std::size_t read(void* output, std::size_t size);
    bool atEnd() const;

    std::vector<Part> m_parts;
    std::vector<std::uint8_t> m_halfNoise;
    std::vector<std::uint8_t> m_floatNoise;
    std::size_t m_part = 0;
    std::uint64_t m_offset = 0;
};
