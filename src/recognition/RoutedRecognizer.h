#pragma once

#include "RecognitionServerClient.h"
#include "SpeechRecognizer.h"
#include "core/RecognitionServer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The recogniser the dictation cycle uses: the local engine, or the server
// the user chose with the local engine behind it. A server that fails (no
// answer in time, refused, an error, garbage) leaves the dictation to the
// local model when one is loaded; otherwise the recording is kept while the
// user is asked whether to try the server once more, and only given up when
// the user says so or the second try fails too (the notice says why). Loads always go to the local engine: it is the
// fallback, and the way back when the user turns the server off.
class RoutedRecognizer final : public SpeechRecognizer {
public:
    // Called on the recognising thread with a German sentence for the tray
    // when the server failed, and with an empty one when it answers again.
    using NoticeHandler = std::function<void(const QString&)>;

    explicit RoutedRecognizer(std::shared_ptr<SpeechRecognizer> local);

    // Both may be set from any thread; a recognition already under way
    // keeps the server it started with.
    void setServer(const RecognitionServer& server, const QString& apiKey);
    void setNoticeHandler(NoticeHandler handler);
    // Asked on the recognising thread, which waits for the answer, when the
    // server failed and no local model can step in: true tries the server
    // once more. Without a question the recording is given up at once.
    using RetryQuestion = std::function<bool(const QString& problem)>;
    void setRetryQuestion(RetryQuestion question);
    bool usesServer() const;

    bool modelExists(WhisperModel model) const override { return m_local->modelExists(model); }
    std::optional<WhisperError> loadModel(WhisperModel model) override { return m_local->loadModel(model); }
    // With a server, dictations can be recognised before (or without) a local model.
    bool isModelLoaded() const override;
    std::optional<QString> transcribe(std::span<const float> samples, const QStringList& vocabulary) const override;

    static QString fallbackNotice();
    // The tray panel's line while the server is chosen; empty for local.
    static QString inUseNote(const RecognitionServer& server);

private:
    void notify(const QString& notice) const;

    std::shared_ptr<SpeechRecognizer> m_local;
    mutable std::mutex m_mutex;
    RecognitionServer m_server;
    QString m_apiKey;
    NoticeHandler m_notice;
    RetryQuestion m_retryQuestion;
    mutable std::atomic<bool> m_failing{false};
};
