#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CompositingProbe;
class RecordingOverlayModel;
class RecordingOverlayView;
class TimerSource;

// The screen-edge overlay: a frameless window over the whole primary screen,
// above every ordinary window, that never takes the focus and lets every
// mouse event through. It follows changes of the primary screen and picks
// its way of drawing by whether a compositing manager runs.
class RecordingOverlayWindow final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordingOverlayWindow)

public:
    RecordingOverlayWindow(TimerSource& timers, const CompositingProbe& compositing, QObject* parent = nullptr);
    ~RecordingOverlayWindow() override;

    // Asked at every show for the line to show at the top while recording.
    void setHintSource(std::function<QString()> hint) { m_hint = std::move(hint); }
    void show();
    void showProcessing();
    void hide();
    // Microphone level 0...1 of one audio buffer.
    void updateLevel(double level);

    RecordingOverlayModel& model() const { return *m_model; }
    // The window, once it was first shown.
    RecordingOverlayView* view() const { return m_view.get(); }

private:
    void screenDidChange();
    void watchScreens();
    // Makes the view fit the compositing state of this moment.
    void prepareView();
    void applyVisibility(bool visible);

    const CompositingProbe& m_compositing;
    std::unique_ptr<RecordingOverlayModel> m_model;
    std::unique_ptr<RecordingOverlayView> m_view;
    std::function<QString()> m_hint;
};
