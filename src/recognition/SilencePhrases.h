#pragma once

#include <QString>

// Whisper models trained on subtitled video "hear" a few stock phrases in
// silence or noise (the credits and sign-offs of the subtitles). A
// transcript that is nothing but one of them is not what the user said.
// The list is short on purpose, German and English, and lives only here.
bool isSilencePhrase(const QString& transcript);
