#include "AudioError.h"

QString audioErrorDescription(AudioError error)
{
    switch (error) {
    case AudioError::formatCreationFailed:
        return QStringLiteral("Failed to create target audio format");
    case AudioError::converterCreationFailed:
        return QStringLiteral("Failed to create audio converter");
    }
    return {};
}
