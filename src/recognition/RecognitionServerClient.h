#pragma once

#include "core/RecognitionServer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <span>

// One recognition on a server the user runs: the audio as a 16 kHz mono WAV
// with the language and the vocabulary prompt, as a multipart form to
// whisper.cpp's server (/inference) or to an OpenAI-style server
// (/v1/audio/transcriptions, with the API key as bearer token). The server's
// certificate is verified against the system's and the chosen file's
// authorities, no TLS error is ignored and redirects are not followed: the
// audio goes to the address the user gave and nowhere else.
//
// transcribe blocks in an event loop of its own on the calling thread and is
// meant for background threads. Neither audio nor text is logged here.
class RecognitionServerClient {
public:
    struct Outcome {
        std::optional<QString> text;
        // A German sentence when there is no text.
        QString problem;
        std::chrono::milliseconds roundTrip{0};
    };

    RecognitionServerClient(RecognitionServer server, QString apiKey);

    Outcome transcribe(std::span<const float> samples, const QString& language, const QString& prompt,
                       std::chrono::milliseconds timeout) const;

    // How long a server may take for a clip of this many 16 kHz samples:
    // three seconds, plus the clip's own length (a server slower than
    // real time is no help).
    static std::chrono::milliseconds timeoutFor(std::size_t sampleCount);
    // 16-bit PCM, 16 kHz, mono.
    static QByteArray wav(std::span<const float> samples);
    // The request's address for the server's base address and protocol.
    static QUrl endpoint(const QUrl& base, RecognitionServerProtocol protocol);

private:
    RecognitionServer m_server;
    QString m_apiKey;
};
