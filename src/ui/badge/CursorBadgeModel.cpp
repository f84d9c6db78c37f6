#include "CursorBadgeModel.h"

#include "BadgePlacement.h"
#include "os/CaretLocator.h"

#include <QPointer>

CursorBadgeModel::CursorBadgeModel(TimerSource& timers, CaretLocator& caretLocator, Environment environment,
                                   QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_caretLocator(caretLocator)
    , m_environment(std::move(environment))
    , m_trackingTimer(timers.createTimer())
    , m_hideTimer(timers.createTimer())
    , m_orderOutTimer(timers.createTimer())
    , m_frameTimer(timers.createTimer())
{
}

CursorBadgeModel::~CursorBadgeModel() = default;

void CursorBadgeModel::show()
{
    // A new dictation overtakes the last one's pending hide and its fade.
    m_hideTimer->stop();
    m_orderOutTimer->stop();
    m_processingStartTime.reset();
    m_pulse.reset();
    m_symbol = Symbol::ear;
    positionAndShow();
}

void CursorBadgeModel::showProcessing()
{
    m_symbol = Symbol::brain;
    m_processingStartTime = m_timers.now();
    m_trackingTimer->stop();
    m_pulse = Tween(pulseFrom, pulseTo, m_timers.now(), pulseHalfCycle, Tween::Timing::easeInEaseOut).autoreversingForever();
    updateAnimation();
    emit appearanceChanged();
}

void CursorBadgeModel::hide()
{
    if (m_processingStartTime) {
        const auto remaining = minProcessingDisplay - (m_timers.now() - *m_processingStartTime);
        if (remaining.count() > 0) {
            m_hideTimer->start(remaining, false, [this] { hideNow(); });
            return;
        }
    }
    hideNow();
}

double CursorBadgeModel::opacity() const
{
    const auto now = m_timers.now();
    return m_alpha.valueAt(now) * (m_pulse ? m_pulse->valueAt(now) : 1.0);
}

void CursorBadgeModel::positionAndShow()
{
    // The caret of the last dictation may belong to another window by now.
    m_caret.reset();
    place();
    startTracking();
    askForCaret();
    m_alpha = Tween(0.0, 1.0, m_timers.now(), fade, Tween::Timing::easeInEaseOut);
    setVisible(true);
    updateAnimation();
    emit appearanceChanged();
}

void CursorBadgeModel::startTracking()
{
    m_trackingTimer->start(trackingInterval, true, [this] { track(); });
}

void CursorBadgeModel::track()
{
    askForCaret();
    place();
}

void CursorBadgeModel::place()
{
    const QPoint origin = m_caret ? BadgePlacement::originForCaret(*m_caret)
                                  : BadgePlacement::originForPointer(m_environment.pointer());
    if (origin == m_origin)
        return;
    m_origin = origin;
    emit originChanged(origin);
}

void CursorBadgeModel::askForCaret()
{
    const auto now = m_timers.now();
    if (m_askedAt) {
        // One question at a time; a hung application gets no second one,
        // and the badge follows the pointer until it answers.
        if (now - *m_askedAt >= caretTimeout)
            m_caret.reset();
        return;
    }
    m_askedAt = now;
    const std::uint64_t request = ++m_requests;
    QPointer<CursorBadgeModel> self(this);
    m_caretLocator.requestCaret([self, request](std::optional<QRect> caret) {
        if (self)
            self->caretAnswered(request, caret);
    });
}

void CursorBadgeModel::caretAnswered(std::uint64_t request, std::optional<QRect> caret)
{
    if (request != m_requests)
        return;
    m_askedAt.reset();
    m_caret = caret ? std::optional<QRect>(m_environment.toLogical(*caret)) : std::nullopt;
    if (isTracking())
        place();
}

void CursorBadgeModel::hideNow()
{
    m_hideTimer->stop();
    m_pulse.reset();
    m_trackingTimer->stop();
    m_processingStartTime.reset();
    if (m_visible && !m_orderOutTimer->isActive()) {
        const auto now = m_timers.now();
        m_alpha = Tween(m_alpha.valueAt(now), 0.0, now, fade, Tween::Timing::easeInEaseOut);
        m_orderOutTimer->start(fade, false, [this] {
            setVisible(false);
            updateAnimation();
        });
    }
    updateAnimation();
    emit appearanceChanged();
}

void CursorBadgeModel::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit visibleChanged(visible);
}

void CursorBadgeModel::updateAnimation()
{
    const bool animating = m_visible && (m_alpha.isRunningAt(m_timers.now()) || m_pulse.has_value());
    if (!animating) {
        m_frameTimer->stop();
        return;
    }
    if (m_frameTimer->isActive())
        return;
    m_frameTimer->start(frameInterval, true, [this] {
        emit appearanceChanged();
        updateAnimation();
    });
}
