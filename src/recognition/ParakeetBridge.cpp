#include "ParakeetBridge.h"

#include "ComputeBackend.h"
#include "ModelFileFormat.h"
#include "WhisperBridge.h"

#include <parakeet.h>

#include <QByteArray>
#include <QStringDecoder>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace {

// The padding is shared with Whisper, whose input is 16 kHz too.
static_assert(PARAKEET_SAMPLE_RATE == 16000);

// The library takes a file that ends before its first weight for an empty
// test model and "loads" it with uninitialised weights; only its log says so.
// Loading runs on the calling thread, and so does the log.
thread_local bool t_loadedNoWeights = false;

void logToStderr(ggml_log_level, const char* text, void*)
{
    if (std::strstr(text, "no tensors loaded from model file") != nullptr)
        t_loadedNoWeights = true;
    std::fputs(text, stderr);
}

} // namespace

std::unique_ptr<ParakeetBridge> ParakeetBridge::create(const QString& modelPath)
{
    if (ModelFileFormat::of(modelPath) != ModelFileFormat::Kind::parakeet || !ComputeBackend::ensureLoaded().loaded)
        return nullptr;
    parakeet_context_params params = parakeet_context_default_params();
    params.use_gpu = true;
    const QByteArray path = modelPath.toUtf8();
    static std::once_flag logSet;
    std::call_once(logSet, [] { parakeet_log_set(logToStderr, nullptr); });
    t_loadedNoWeights = false;
    parakeet_context* ctx = parakeet_init_from_file_with_params(path.constData(), params);
    if (ctx == nullptr)
        return nullptr;
    if (t_loadedNoWeights) {
        parakeet_free(ctx);
        return nullptr;
    }
    return std::unique_ptr<ParakeetBridge>(new ParakeetBridge(ctx));
}

ParakeetBridge::ParakeetBridge(parakeet_context* ctx)
    : m_ctx(ctx)
{
}

ParakeetBridge::~ParakeetBridge()
{
    if (m_ctx != nullptr) {
        parakeet_free(m_ctx);
        m_ctx = nullptr;
    }
}

std::optional<QString> ParakeetBridge::transcribe(const float* samples, std::int32_t count)
{
    if (m_ctx == nullptr)
        return std::nullopt;

    parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
    // The same rule as for Whisper: one thread per core, twice as many while
    // other programs run.
    params.n_threads = WhisperBridge::threadCount();
    params.no_context = true;

    std::vector<float> extended;
    count = WhisperBridge::padToOneSecond(samples, count, extended);

    int rc = 0;
    try {
        rc = parakeet_full(m_ctx, params, samples, count);
    } catch (const std::exception& e) {
        // The library is C++ inside; an exception must not leave the queue's
        // thread.
        qWarning("ParakeetBridge: parakeet_full failed: %s", e.what());
        return std::nullopt;
    }
    if (rc != 0) {
        qWarning("ParakeetBridge: parakeet_full failed with code %d", rc);
        return std::nullopt;
    }

    QString text;
    const int segments = parakeet_full_n_segments(m_ctx);
    for (int i = 0; i < segments; ++i) {
        const char* segment = parakeet_full_get_segment_text(m_ctx, i);
        if (segment == nullptr)
            continue;
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder(QByteArrayView(segment));
        if (decoder.hasError())
            continue;
        text += decoded;
    }
    return text.trimmed();
}
