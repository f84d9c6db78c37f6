#pragma once

#include "core/Timer.h"
#include "core/TimerSource.h"
#include "core/Tween.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CaretLocator;

// The state and every number of the badge at the text caret: the ear while
// recording, tracking the caret 30 times a second (the pointer when there is
// no caret); the pulsing brain while processing, standing still and staying
// at least 1.5 s; the fades. The caret is asked for off the main thread: a
// tick uses the latest answer and, while none has come within the time-out,
// the pointer.
class CursorBadgeModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CursorBadgeModel)

public:
    enum class Symbol { ear, brain };

    static constexpr std::chrono::milliseconds trackingInterval{33}; // about 1/30 s
    static constexpr std::chrono::milliseconds fade{150};
    // How often the fades and the pulse are redrawn (an opacity change this
    // slow looks smooth at 20 frames a second).
    static constexpr std::chrono::milliseconds frameInterval{50};
    static constexpr std::chrono::milliseconds minProcessingDisplay{1500};
    static constexpr std::chrono::milliseconds pulseHalfCycle{600};
    static constexpr double pulseFrom = 1.0;
    static constexpr double pulseTo = 0.4;
    // A caret answer that has not come after this long counts as no caret.
    static constexpr std::chrono::milliseconds caretTimeout{250};

    struct Environment {
        // The mouse pointer in logical coordinates.
        std::function<QPoint()> pointer;
        // A caret rectangle from device pixels to logical coordinates.
        std::function<QRect(QRect)> toLogical;
    };

    CursorBadgeModel(TimerSource& timers, CaretLocator& caretLocator, Environment environment,
                     QObject* parent = nullptr);
    ~CursorBadgeModel() override;

    void show();
    void showProcessing();
    void hide();

    bool isVisible() const { return m_visible; }
    Symbol symbol() const { return m_symbol; }
    // The badge window's top-left corner.
    QPoint origin() const { return m_origin; }
    // Fade and pulse together, 0...1.
    double opacity() const;
    bool isTracking() const { return m_trackingTimer->isActive(); }
    bool isHidePending() const { return m_hideTimer->isActive(); }

signals:
    void visibleChanged(bool visible);
    void originChanged(QPoint origin);
    // The symbol or the opacity changed.
    void appearanceChanged();

private:
    void positionAndShow();
    void startTracking();
    void track();
    void place();
    void askForCaret();
    void caretAnswered(std::uint64_t request, std::optional<QRect> caret);
    void hideNow();
    void setVisible(bool visible);
    void updateAnimation();

    TimerSource& m_timers;
    CaretLocator& m_caretLocator;
    Environment m_environment;
    std::unique_ptr<Timer> m_trackingTimer;
    std::unique_ptr<Timer> m_hideTimer;
    std::unique_ptr<Timer> m_orderOutTimer;
    std::unique_ptr<Timer> m_frameTimer;

    Symbol m_symbol = Symbol::ear;
    bool m_visible = false;
    QPoint m_origin;
    Tween m_alpha{0.0};
    std::optional<Tween> m_pulse;
    std::optional<std::chrono::milliseconds> m_processingStartTime;

    // The latest caret answer (logical coordinates) and the question open now.
    std::optional<QRect> m_caret;
    std::optional<std::chrono::milliseconds> m_askedAt;
    std::uint64_t m_requests = 0;
};
