#pragma once

#include <QString>

// What a model file's header says it is, from its first 72 bytes. The ggml
// files of Whisper and of Parakeet share their magic number, and each
// library aborts the whole process on the other's file (or on an unknown
// weight type) instead of failing the load: a file goes to a library only
// when its header is that library's.
class ModelFileFormat {
public:
    enum class Kind { unknown, whisper, parakeet };

    static Kind of(const QString& path);
};
