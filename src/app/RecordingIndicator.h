#pragma once

// A view that shows the dictation cycle on screen: the screen-edge overlay
// and the badge at the text cursor.
class RecordingIndicator {
public:
    virtual ~RecordingIndicator() = default;

    virtual void show() = 0;
    virtual void showProcessing() = 0;
    virtual void hide() = 0;
    // Microphone level 0...1 while recording; views that show none ignore it.
    virtual void updateLevel(double level) = 0;
};
