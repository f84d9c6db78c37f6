#pragma once

#include <QString>

// A microphone the sound server offers: its id, stored in the settings, and
// the name a user recognises.
struct AudioInputDevice {
    QString id;
    QString description;

    friend bool operator==(const AudioInputDevice&, const AudioInputDevice&) = default;
};
