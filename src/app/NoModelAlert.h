#pragma once

// The one message of the dictation cycle: a press without a speech model.
class NoModelAlert {
public:
    virtual ~NoModelAlert() = default;

    // Shows the alert modally; true when the user chose to open the settings.
    virtual bool runModal() = 0;
};
