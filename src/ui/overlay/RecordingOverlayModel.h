#pragma once

#include "OverlayLook.h"
#include "core/Timer.h"
#include "core/TimerSource.h"
#include "core/Tween.h"

#include <QColor>
#include <QObject>
#include <QRect>

#include <chrono>
#include <memory>
#include <optional>

// The state and every number of the screen-edge overlay: the teal glow
// that follows the voice while recording, the orange processing look with
// its pulse and the meteor running round the screen, the fades, and what a
// change of the primary screen does. The window and its view only show what
// this model says (look(), frame(), isVisible()).
class RecordingOverlayModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordingOverlayModel)

public:
    static constexpr double restingGlow = 18.0;
    static constexpr double glowPerLevel = 102.0;
    static constexpr double processingGlow = 4.0;
    static constexpr double processingGlowAlpha = 0.2;
    static constexpr double pulseFrom = 0.15;
    static constexpr double pulseTo = 0.35;
    static constexpr double meteorLength = 0.15;
    static constexpr std::chrono::milliseconds fadeIn{300};
    static constexpr std::chrono::milliseconds fadeOut{200};
    static constexpr std::chrono::milliseconds processingChange{400};
    static constexpr std::chrono::milliseconds pulseHalfCycle{800};
    static constexpr std::chrono::milliseconds meteorLap{2500};
    // How often a moving look is redrawn.
    static constexpr std::chrono::milliseconds frameInterval{33};
    // The frame when there is no screen at all.
    static constexpr QRect fallbackFrame{0, 0, 1920, 1080};

    static QColor tealColor() { return QColor::fromRgbF(0.0f, 1.0f, 0.9f, 1.0f); }
    static QColor orangeColor() { return QColor::fromRgbF(1.0f, 0.6f, 0.0f, 1.0f); }

    // The primary screen's geometry now, none when there is no screen.
    static std::optional<QRect> primaryScreenGeometry();

    // `screen` is the primary screen's geometry, none when there is no screen.
    RecordingOverlayModel(TimerSource& timers, std::optional<QRect> screen, QObject* parent = nullptr);
    ~RecordingOverlayModel() override;

    // The window's calls.
    void show(std::optional<QRect> screen);
    void showProcessing(std::optional<QRect> screen);
    void hide();
    void screenDidChange(std::optional<QRect> screen);
    // The line shown at the top while recording (where the desktop reports
    // no release, that a second press ends it); empty for none.
    void setHint(const QString& hint);

    // The view's calls.
    void setupGlow();
    void updateLevel(float level);
    void startProcessing();
    void stopMeteor();

    bool isVisible() const { return m_visible; }
    QRect frame() const { return m_frame; }
    OverlayLook look() const;

    float smoothedLevel() const { return m_smoothedLevel; }
    double currentGlow() const { return m_currentGlow; }
    bool isProcessingMode() const { return m_isProcessingMode; }
    // Whether frames are being drawn on a timer now.
    bool isAnimating() const;

signals:
    void frameChanged(QRect frame);
    void visibleChanged(bool visible);
    // The look has changed (a level, a fade step, a meteor step).
    void lookChanged();

private:
    void setVisible(bool visible);
    void setFrame(QRect frame);
    void updateAnimation();

    TimerSource& m_timers;
    std::unique_ptr<Timer> m_frameTimer;
    std::unique_ptr<Timer> m_orderOutTimer;

    QRect m_frame;
    bool m_visible = false;
    Tween m_viewAlpha{0.0};

    bool m_hasGlow = false;
    Tween m_glowRadius{restingGlow};
    // 0 = teal at full strength, 1 = the processing orange.
    Tween m_glowProcessing{0.0};
    std::optional<Tween> m_glowPulse;
    float m_smoothedLevel = 0.0f;
    double m_currentGlow = restingGlow;

    std::optional<std::chrono::milliseconds> m_meteorSince;
    QString m_hint;
    bool m_isProcessingMode = false;
};
