#include "SpeechEngine.h"

#include "core/ModelCatalog.h"

SpeechEngine::SpeechEngine()
    : SpeechEngine(WhisperEngine::defaultModelsDirectory())
{
}

SpeechEngine::SpeechEngine(const QString& modelsDirectory)
    : m_whisper(modelsDirectory)
    , m_parakeet(modelsDirectory)
{
}

std::optional<WhisperError> SpeechEngine::loadModel(WhisperModel model)
{
    std::lock_guard loading(m_loadMutex);
    const bool parakeet = ModelCatalog::info(model).engine == ModelEngine::parakeet;
    if (const auto error = parakeet ? m_parakeet.loadModel(model) : m_whisper.loadModel(model))
        return error;
    const SpeechRecognizer* engine = parakeet ? static_cast<const SpeechRecognizer*>(&m_parakeet) : &m_whisper;
    {
        std::lock_guard lock(m_mutex);
        if (m_active.engine != engine) {
            m_active.engine = engine;
            ++m_active.generation;
        }
    }
    // The other engine's model goes once its last running recognition returns.
    if (parakeet)
        m_whisper.unloadModel();
    else
        m_parakeet.unloadModel();
    return std::nullopt;
}

SpeechEngine::Active SpeechEngine::active() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

bool SpeechEngine::isModelLoaded() const
{
    const Active current = active();
    return current.engine != nullptr && current.engine->isModelLoaded();
}

std::optional<WhisperModel> SpeechEngine::currentModel() const
{
    const Active current = active();
    if (current.engine == &m_parakeet)
        return m_parakeet.currentModel();
    if (current.engine == &m_whisper)
        return m_whisper.currentModel();
    return std::nullopt;
}

std::optional<QString> SpeechEngine::transcribe(std::span<const float> samples, const QStringList& vocabulary) const
{
    for (;;) {
        const Active before = active();
        if (before.engine == nullptr)
            return std::nullopt;
        std::optional<QString> text = before.engine->transcribe(samples, vocabulary);
        if (text || active().generation == before.generation)
            return text;
    }
}
