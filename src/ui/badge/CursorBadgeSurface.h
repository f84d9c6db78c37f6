#pragma once

#include "os/PassiveSurface.h"

#include <QObject>

#include <memory>

class CaretLocator;
class CursorBadgeModel;
class CursorBadgeView;
class TimerSource;

// The badge at the text caret on a surface the desktop gives (wlroots'
// layer shell) instead of a window of ours: the same model and view, the
// view never shown but drawn into the surface, which moves where the model
// says.
class CursorBadgeSurface final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CursorBadgeSurface)

public:
    CursorBadgeSurface(TimerSource& timers, CaretLocator& caretLocator, const PassiveSurfaceFactory& surfaces,
                       QObject* parent = nullptr);
    ~CursorBadgeSurface() override;

    void show();
    void showProcessing();
    void hide();

    CursorBadgeModel& model() const { return *m_model; }

private:
    void place();
    void applyAppearance();

    std::unique_ptr<CursorBadgeModel> m_model;
    std::unique_ptr<CursorBadgeView> m_view;
    std::unique_ptr<PassiveSurface> m_surface;
};
