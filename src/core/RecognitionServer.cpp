#include "RecognitionServer.h"

QString RecognitionServer::rawValue(RecognitionServerProtocol protocol)
{
    return protocol == RecognitionServerProtocol::openAI ? QStringLiteral("openai") : QStringLiteral("whisper.cpp");
}

RecognitionServerProtocol RecognitionServer::protocolFromStoredString(const QString& stored)
{
    return stored == QLatin1String("openai") ? RecognitionServerProtocol::openAI
                                              : RecognitionServerProtocol::whisperCpp;
}
