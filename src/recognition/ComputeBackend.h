#pragma once

#include <QString>

// ggml's compute kernels for this processor. They come as one library per
// x86-64 level (libggml-cpu-haswell.so and so on) in the folder of ggml's own
// library; ggml picks the best one the processor can run, once per process,
// before any model is loaded. Without one, nothing can be recognised: the
// engines refuse to load a model and say why.
class ComputeBackend {
public:
    struct Status {
        bool loaded = false;
        // The variant's name from its file, e.g. "haswell"; empty when none.
        QString variant;
        QString folder;
        // A German sentence when none could be loaded.
        QString problem;
    };

    // Loads the variants from the default folder on the first call, from
    // any thread; every later call returns that result.
    static const Status& ensureLoaded();

    // Loads the best variant in folder. Each successful call registers one
    // more backend with ggml: the program goes through ensureLoaded.
    static Status loadFrom(const QString& folder);

    // The folder ggml's own library was loaded from.
    static QString defaultFolder();

    // The line the log and `--version --verbose` show.
    static QString description(const Status& status);
};
