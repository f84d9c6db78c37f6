#include "RoutedRecognizer.h"

#include "WhisperEngine.h"
#include "core/Logging.h"
#include "learning/PromptBuilder.h"

#include <QUrl>

namespace {

const QString kLanguage = QStringLiteral("de");

} // namespace

RoutedRecognizer::RoutedRecognizer(std::shared_ptr<SpeechRecognizer> local)
    : m_local(std::move(local))
{
}

void RoutedRecognizer::setServer(const RecognitionServer& server, const QString& apiKey)
{
    const std::lock_guard lock(m_mutex);
    m_server = server;
    m_apiKey = apiKey;
}

void RoutedRecognizer::setNoticeHandler(NoticeHandler handler)
{
    const std::lock_guard lock(m_mutex);
    m_notice = std::move(handler);
}

void RoutedRecognizer::setRetryQuestion(RetryQuestion question)
{
    const std::lock_guard lock(m_mutex);
    m_retryQuestion = std::move(question);
}

bool RoutedRecognizer::usesServer() const
{
    const std::lock_guard lock(m_mutex);
    return m_server.enabled;
}

bool RoutedRecognizer::isModelLoaded() const { return usesServer() || m_local->isModelLoaded(); }

QString RoutedRecognizer::fallbackNotice() { return QStringLiteral("Server nicht erreichbar – lokal erkannt"); }

QString RoutedRecognizer::inUseNote(const RecognitionServer& server)
{
    if (!server.enabled)
        return {};
    const QString host = QUrl(server.address.trimmed()).host();
    return QStringLiteral("Erkennung auf dem Server %1").arg(host.isEmpty() ? server.address.trimmed() : host);
}

std::optional<QString> RoutedRecognizer::transcribe(std::span<const float> samples,
                                                    const QStringList& vocabulary) const
{
    RecognitionServer server;
    QString apiKey;
    {
        const std::lock_guard lock(m_mutex);
        server = m_server;
        apiKey = m_apiKey;
    }
    if (!server.enabled)
        return m_local->transcribe(samples, vocabulary);

    const RecognitionServerClient client(server, apiKey);
    const auto ask = [&] {
        return client.transcribe(samples, kLanguage, buildPrompt(vocabulary),
                                 RecognitionServerClient::timeoutFor(samples.size()));
    };
    RecognitionServerClient::Outcome outcome = ask();
    if (!outcome.text) {
        qCInfo(lcAppState).noquote() << "[Talvinko] Recognition server failed:" << outcome.problem;
        m_failing = true;
        if (m_local->isModelLoaded()) {
            notify(fallbackNotice());
            return m_local->transcribe(samples, vocabulary);
        }
        RetryQuestion question;
        {
            const std::lock_guard lock(m_mutex);
            question = m_retryQuestion;
        }
        if (!question || !question(outcome.problem)) {
            notify(QStringLiteral("Server nicht erreichbar – nicht erkannt: %1").arg(outcome.problem));
            return std::nullopt;
        }
        outcome = ask();
        if (!outcome.text) {
            qCInfo(lcAppState).noquote() << "[Talvinko] Recognition server failed again:" << outcome.problem;
            notify(QStringLiteral("Server nicht erreichbar – nicht erkannt: %1").arg(outcome.problem));
            return std::nullopt;
        }
    }
    qCInfo(lcAppState, "[Talvinko] Recognised on the server in %lld ms", qlonglong(outcome.roundTrip.count()));
    if (m_failing.exchange(false))
        notify({});
    return WhisperEngine::filterResult(outcome.text->trimmed());
}

void RoutedRecognizer::notify(const QString& notice) const
{
    NoticeHandler handler;
    {
        const std::lock_guard lock(m_mutex);
        handler = m_notice;
    }
    if (handler)
        handler(notice);
}
