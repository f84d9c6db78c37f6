#pragma once

#include <QString>

// The wire protocol a recognition server speaks: whisper.cpp's own server
// (POST /inference) or the OpenAI-style POST /v1/audio/transcriptions.
enum class RecognitionServerProtocol { whisperCpp, openAI };

// Where dictations are recognised: on this computer (the default) or on a
// server the user runs. The API key is not part of it: it lives in the
// desktop's secret store, never in the settings file.
struct RecognitionServer {
    bool enabled = false;
    // The server's base address, e.g. "https://gpu-box.lan:8443".
    QString address;
    RecognitionServerProtocol protocol = RecognitionServerProtocol::whisperCpp;
    // The model name OpenAI-style servers expect; empty sends "whisper-1".
    QString model;
    // A certificate file trusted for this server besides the system's.
    QString certificateFile;

    bool operator==(const RecognitionServer&) const = default;

    static QString rawValue(RecognitionServerProtocol protocol);
    // Exactly "openai" is the OpenAI-style protocol; every other string whisper.cpp's.
    static RecognitionServerProtocol protocolFromStoredString(const QString& stored);
};
