#include "WhisperBridge.h"

#include "ComputeBackend.h"
#include "ModelFileFormat.h"
#include "ProcessorCores.h"
#include "ProcessorLoad.h"

#include <whisper.h>

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <QtGlobal>

#include <exception>
#include <vector>

namespace {

constexpr std::int32_t kSampleRate = 16000;

} // namespace

int WhisperBridge::threadCountFor(int physicalCores, int othersRunning)
{
    const int threads = othersRunning > 0 ? 2 * physicalCores : physicalCores;
    return std::clamp(threads, minThreads, maxThreads);
}

int WhisperBridge::physicalCores()
{
    static const int cores = ProcessorCores::physicalCount();
    return cores;
}

int WhisperBridge::threadCount()
{
    const int cores = physicalCores();
    return threadCountFor(cores, ProcessorLoad::othersRunning(cores));
}

std::unique_ptr<WhisperBridge> WhisperBridge::create(const QString& modelPath)
{
    if (ModelFileFormat::of(modelPath) != ModelFileFormat::Kind::whisper || !ComputeBackend::ensureLoaded().loaded)
        return nullptr;
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = true;
    params.flash_attn = flashAttention;
    // Read the cores now, at the load, not at the first recognition.
    physicalCores();
    const QByteArray path = modelPath.toUtf8();
    whisper_context* ctx = whisper_init_from_file_with_params(path.constData(), params);
    if (ctx == nullptr)
        return nullptr;
    return std::unique_ptr<WhisperBridge>(new WhisperBridge(ctx));
}

WhisperBridge::WhisperBridge(whisper_context* ctx)
    : m_ctx(ctx)
{
}

WhisperBridge::~WhisperBridge()
{
    if (m_ctx != nullptr) {
        whisper_free(m_ctx);
        m_ctx = nullptr;
    }
}

std::int32_t WhisperBridge::padToOneSecond(const float*& samples, std::int32_t count, std::vector<float>& storage)
{
    if (count >= kSampleRate)
        return count;
    storage.assign(kSampleRate, 0.0f);
    if (count > 0)
        std::copy(samples, samples + count, storage.begin());
    samples = storage.data();
    return kSampleRate;
}

std::optional<QString> WhisperBridge::transcribe(const float* samples, std::int32_t count,
                                                 const std::optional<QString>& language,
                                                 const std::optional<QString>& initialPrompt,
                                                 std::int32_t beamSize, float temperature)
{
    if (m_ctx == nullptr)
        return std::nullopt;

    const bool greedy = beamSize < 2;
    whisper_full_params params =
        whisper_full_default_params(greedy ? WHISPER_SAMPLING_GREEDY : WHISPER_SAMPLING_BEAM_SEARCH);
    params.n_threads = threadCount();
    params.no_context = true;
    params.no_timestamps = true;
    params.single_segment = false;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    // The library keeps only the pointers: the buffers live until whisper_full returns.
    const QByteArray languageUtf8 = language ? language->toUtf8() : QByteArrayLiteral("auto");
    params.language = languageUtf8.constData();
    const QByteArray promptUtf8 = initialPrompt ? initialPrompt->toUtf8() : QByteArray();
    params.initial_prompt = initialPrompt ? promptUtf8.constData() : nullptr;
    params.temperature = temperature;
    if (greedy)
        params.greedy.best_of = 1;
    else
        params.beam_search.beam_size = beamSize;

    std::vector<float> extended;
    count = WhisperBridge::padToOneSecond(samples, count, extended);

    int rc = 0;
    try {
        rc = whisper_full(m_ctx, params, samples, count);
    } catch (const std::exception& e) {
        // whisper.cpp is C++ inside; an exception must not leave the queue's thread.
        qWarning("WhisperBridge: whisper_full failed: %s", e.what());
        return std::nullopt;
    }
    if (rc != 0) {
        qWarning("WhisperBridge: whisper_full failed with code %d", rc);
        return std::nullopt;
    }

    const int segments = whisper_full_n_segments(m_ctx);
    if (segments == 0)
        return QString();
    QString text;
    for (int i = 0; i < segments; ++i) {
        const char* segment = whisper_full_get_segment_text(m_ctx, i);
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
