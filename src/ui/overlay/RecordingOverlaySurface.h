#pragma once

#include "os/PassiveSurface.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class RecordingOverlayModel;
class RecordingOverlayView;
class TimerSource;

// The screen-edge overlay on a surface the desktop gives (wlroots' layer
// shell) instead of a window of ours: the same model and view, the view
// never shown but drawn into the surface where its look changed. The
// surface covers the screen the compositor chooses and is sized by it.
class RecordingOverlaySurface final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordingOverlaySurface)

public:
    RecordingOverlaySurface(TimerSource& timers, const PassiveSurfaceFactory& surfaces, QObject* parent = nullptr);
    ~RecordingOverlaySurface() override;

    // Asked at every show for the line to show at the top while recording.
    void setHintSource(std::function<QString()> hint) { m_hint = std::move(hint); }
    void show();
    void showProcessing();
    void hide();
    // Microphone level 0...1 of one audio buffer.
    void updateLevel(double level);

    RecordingOverlayModel& model() const { return *m_model; }

private:
    void applyLook();

    std::unique_ptr<RecordingOverlayModel> m_model;
    std::unique_ptr<RecordingOverlayView> m_view;
    std::unique_ptr<PassiveSurface> m_surface;
    std::function<QString()> m_hint;
};
