#include "ParakeetEngine.h"

#include "ParakeetContext.h"
#include "SharpSSpelling.h"
#include "WhisperEngine.h"

#include <QFileInfo>

ParakeetEngine::ParakeetEngine(QString modelsDirectory)
    : m_modelsDirectory(std::move(modelsDirectory))
{
}

ParakeetEngine::~ParakeetEngine() = default;

QString ParakeetEngine::modelPath(WhisperModel model) const
{
    return m_modelsDirectory + QLatin1Char('/') + WhisperModels::rawValue(model);
}

bool ParakeetEngine::modelExists(WhisperModel model) const
{
    return QFileInfo::exists(modelPath(model));
}

std::optional<WhisperError> ParakeetEngine::loadModel(WhisperModel model)
{
    return m_loaded.load(model, modelPath(model));
}

void ParakeetEngine::unloadModel()
{
    m_loaded.clear();
}

bool ParakeetEngine::isModelLoaded() const
{
    return m_loaded.isLoaded();
}

std::optional<WhisperModel> ParakeetEngine::currentModel() const
{
    return m_loaded.model();
}

std::optional<QString> ParakeetEngine::transcribe(std::span<const float> samples, const QStringList&) const
{
    const auto current = m_loaded.get();
    if (!current)
        return std::nullopt;
    const std::optional<QString> text = WhisperEngine::filterResult(current->context->transcribe(samples));
    if (!text)
        return std::nullopt;
    return SharpSSpelling::restore(*text);
}
