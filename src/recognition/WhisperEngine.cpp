#include "WhisperEngine.h"

#include "WhisperContext.h"
#include "core/ModelCatalog.h"
#include "learning/PromptBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>

namespace {

const QString kLanguage = QStringLiteral("de");
constexpr int kBeamSize = 5;
constexpr float kTemperature = 0.0f;

const std::array<QString, 13> kMarkers{
    QStringLiteral("[BLANK_AUDIO]"), QStringLiteral("(blank audio)"), QStringLiteral("[silence]"),
    QStringLiteral("(silence)"),     QStringLiteral("[Music]"),       QStringLiteral("(Music)"),
    QStringLiteral("[MUSIK SPIELT]"), QStringLiteral("[MUSIK]"),      QStringLiteral("(Musik)"),
    QStringLiteral("[Musik]"),       QStringLiteral("[music]"),       QStringLiteral("(music)"),
    QStringLiteral("[Music playing]"),
};

bool isWrapped(const QString& text, QChar open, QChar close)
{
    return text.startsWith(open) && text.endsWith(close);
}

} // namespace

WhisperEngine::WhisperEngine()
    : WhisperEngine(defaultModelsDirectory())
{
}

WhisperEngine::WhisperEngine(QString modelsDirectory)
    : m_modelsDirectory(std::move(modelsDirectory))
{
}

WhisperEngine::~WhisperEngine() = default;

QString WhisperEngine::defaultModelsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Talvinko/Models");
}

QString WhisperEngine::modelPath(WhisperModel model) const
{
    return m_modelsDirectory + QLatin1Char('/') + WhisperModels::rawValue(model);
}

std::optional<QString> WhisperEngine::ensureModelsDirectory() const
{
    if (QDir().mkpath(m_modelsDirectory))
        return std::nullopt;
    return QStringLiteral("Der Ordner für die Modelle konnte nicht angelegt werden: ") + m_modelsDirectory;
}

bool WhisperEngine::modelExists(WhisperModel model) const
{
    return QFileInfo::exists(modelPath(model));
}

std::optional<WhisperError> WhisperEngine::loadModel(WhisperModel model)
{
    const QString fileName = WhisperModels::rawValue(model);
    const QString path = modelPath(model);
    if (!QFileInfo::exists(path))
        return WhisperError{WhisperError::Kind::modelNotFound, fileName};
    std::shared_ptr<WhisperContext> context = WhisperContext::create(path);
    if (!context)
        return WhisperError{WhisperError::Kind::loadFailed, fileName};
    std::optional<Loaded> previous = Loaded{std::move(context), model};
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_loaded, previous);
    }
    // The previous context goes here, outside the lock, unless a running
    // recognition still holds it.
    return std::nullopt;
}

std::optional<WhisperEngine::Loaded> WhisperEngine::loaded() const
{
    std::lock_guard lock(m_mutex);
    return m_loaded;
}

bool WhisperEngine::isModelLoaded() const
{
    const auto current = loaded();
    return current && current->context->isLoaded();
}

std::optional<WhisperModel> WhisperEngine::currentModel() const
{
    const auto current = loaded();
    if (!current)
        return std::nullopt;
    return current->model;
}

std::optional<QString> WhisperEngine::transcribe(std::span<const float> samples, const QStringList& vocabulary) const
{
    const auto current = loaded();
    if (!current)
        return std::nullopt;
    const QString prompt = buildPrompt(vocabulary);
    return filterResult(current->context->transcribe(samples, kLanguage, prompt, kBeamSize, kTemperature));
}

std::optional<QString> WhisperEngine::filterResult(const std::optional<QString>& raw)
{
    if (!raw)
        return std::nullopt;
    const QString trimmed = raw->trimmed();
    for (const QString& marker : kMarkers) {
        if (trimmed.compare(marker, Qt::CaseInsensitive) == 0)
            return std::nullopt;
    }
    if (isWrapped(trimmed, QLatin1Char('['), QLatin1Char(']')) || isWrapped(trimmed, QLatin1Char('('), QLatin1Char(')')))
        return std::nullopt;
    return raw;
}

QUrl WhisperEngine::modelRepository(WhisperModel model)
{
    return QUrl(QStringLiteral("https://huggingface.co/") + QLatin1String(ModelCatalog::info(model).repository));
}

QUrl WhisperEngine::downloadURL(WhisperModel model, const QUrl& repository)
{
    QUrl url = repository.isEmpty() ? modelRepository(model) : repository;
    url.setPath(url.path() + QStringLiteral("/resolve/main/") + WhisperModels::rawValue(model));
    return url;
}

QStringList WhisperEngine::builtinTinyModelSources()
{
    const QString relative = QStringLiteral("/talvinko/models/") + WhisperModels::rawValue(WhisperModel::tiny);
    QStringList sources;
    if (QCoreApplication::instance() != nullptr)
        sources << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share") + relative);
    sources << QStringLiteral(TALVINKO_INSTALL_DATADIR) + relative;
    const QString buildTime = QStringLiteral(TALVINKO_BUILTIN_TINY_MODEL);
    if (!buildTime.isEmpty())
        sources << buildTime;
    sources.removeDuplicates();
    return sources;
}

bool WhisperEngine::hasBuiltinTinyModel(const QStringList& sources)
{
    return std::ranges::any_of(sources, [](const QString& source) { return QFileInfo(source).isFile(); });
}

bool WhisperEngine::installBuiltinTinyModel(const QStringList& sources) const
{
    if (modelExists(WhisperModel::tiny))
        return true;
    if (ensureModelsDirectory())
        return false;
    const QString target = modelPath(WhisperModel::tiny);
    // Copied under a temporary name first, so an interrupted copy never
    // passes for the model.
    const QString partial = target + QStringLiteral(".part");
    for (const QString& source : sources) {
        if (!QFileInfo(source).isFile())
            continue;
        QFile::remove(partial);
        if (QFile::copy(source, partial) && QFile::rename(partial, target))
            return true;
        QFile::remove(partial);
    }
    return false;
}
