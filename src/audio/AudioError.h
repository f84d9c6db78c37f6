#pragma once

#include <QString>

// Why the capture could not set up its conversion.
enum class AudioError {
    formatCreationFailed,
    converterCreationFailed,
};

QString audioErrorDescription(AudioError error);
