#include "RecordingOverlayModel.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

using namespace std::chrono_literals;

namespace {

QColor mixed(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

} // namespace

RecordingOverlayModel::RecordingOverlayModel(TimerSource& timers, std::optional<QRect> screen, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_frameTimer(timers.createTimer())
    , m_orderOutTimer(timers.createTimer())
    , m_frame(screen.value_or(fallbackFrame))
{
}

RecordingOverlayModel::~RecordingOverlayModel() = default;

std::optional<QRect> RecordingOverlayModel::primaryScreenGeometry()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return std::nullopt;
}

void RecordingOverlayModel::show(std::optional<QRect> screen)
{
    if (screen)
        setFrame(*screen);
    // A hide still fading out is overtaken: its end must not order us out.
    m_orderOutTimer->stop();
    m_viewAlpha = Tween(0.0, 1.0, m_timers.now(), fadeIn, Tween::Timing::easeOut);
    setupGlow();
    setVisible(true);
    updateAnimation();
    emit lookChanged();
}

void RecordingOverlayModel::showProcessing(std::optional<QRect> screen)
{
    const bool fadingOut = m_orderOutTimer->isActive();
    m_orderOutTimer->stop();
    if (!m_visible || fadingOut) {
        if (screen && !m_visible)
            setFrame(*screen);
        m_viewAlpha = Tween(1.0);
        setVisible(true);
    }
    startProcessing();
}

void RecordingOverlayModel::hide()
{
    stopMeteor();
    if (!m_visible)
        return;
    const auto now = m_timers.now();
    m_viewAlpha = Tween(m_viewAlpha.valueAt(now), 0.0, now, fadeOut, Tween::Timing::easeIn);
    m_orderOutTimer->start(fadeOut, false, [this] {
        setVisible(false);
        updateAnimation();
    });
    updateAnimation();
    emit lookChanged();
}

void RecordingOverlayModel::screenDidChange(std::optional<QRect> screen)
{
    if (!screen || !m_visible)
        return;
    setFrame(*screen);
    setupGlow();
    emit lookChanged();
}

void RecordingOverlayModel::setupGlow()
{
    stopMeteor();
    m_hasGlow = true;
    m_glowRadius = Tween(restingGlow);
    m_glowProcessing = Tween(0.0);
    m_glowPulse.reset();
    m_currentGlow = restingGlow;
    m_isProcessingMode = false;
    updateAnimation();
}

void RecordingOverlayModel::updateLevel(float level)
{
    if (m_isProcessingMode)
        return;
    if (m_smoothedLevel < level)
        m_smoothedLevel = 0.8f * level + 0.2f * m_smoothedLevel;
    else
        m_smoothedLevel = 0.4f * level + 0.6f * m_smoothedLevel;
    const double target = restingGlow + glowPerLevel * static_cast<double>(m_smoothedLevel);
    if (std::abs(target - m_currentGlow) > 1.0) {
        if (m_hasGlow)
            m_glowRadius = Tween(target);
        m_currentGlow = target;
        emit lookChanged();
    }
}

void RecordingOverlayModel::startProcessing()
{
    m_isProcessingMode = true;
    const auto now = m_timers.now();
    if (m_hasGlow) {
        m_glowRadius = Tween(m_glowRadius.valueAt(now), processingGlow, now, processingChange,
                             Tween::Timing::easeInEaseOut);
        m_glowProcessing = Tween(m_glowProcessing.valueAt(now), 1.0, now, processingChange,
                                 Tween::Timing::easeInEaseOut);
        m_glowPulse = Tween(pulseFrom, pulseTo, now, pulseHalfCycle, Tween::Timing::easeInEaseOut).autoreversingForever();
    }
    m_currentGlow = processingGlow;
    if (!m_meteorSince)
        m_meteorSince = now;
    updateAnimation();
    emit lookChanged();
}

void RecordingOverlayModel::stopMeteor()
{
    m_meteorSince.reset();
    m_isProcessingMode = false;
    m_smoothedLevel = 0.0f;
    updateAnimation();
    emit lookChanged();
}

void RecordingOverlayModel::setHint(const QString& hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    emit lookChanged();
}

OverlayLook RecordingOverlayModel::look() const
{
    const auto now = m_timers.now();
    OverlayLook look;
    look.viewAlpha = m_viewAlpha.valueAt(now);
    look.hasGlow = m_hasGlow;
    if (m_hasGlow) {
        QColor processing = orangeColor();
        processing.setAlphaF(static_cast<float>(processingGlowAlpha));
        look.glowColor = mixed(tealColor(), processing, m_glowProcessing.valueAt(now));
        look.glowRadius = m_glowRadius.valueAt(now);
        look.glowOpacity = m_glowPulse ? m_glowPulse->valueAt(now) : 1.0;
    }
    // Only the recording says what ends it.
    if (!m_isProcessingMode)
        look.hint = m_hint;
    if (m_meteorSince) {
        const double laps = static_cast<double>((now - *m_meteorSince).count()) / static_cast<double>(meteorLap.count());
        const double phase = laps - std::floor(laps);
        look.hasMeteor = true;
        look.meteorStart = phase;
        // The end stops at the corner where a lap starts, so the streak
        // shrinks to nothing there before the next lap begins.
        look.meteorEnd = std::min(phase + meteorLength, 1.0);
    }
    return look;
}

bool RecordingOverlayModel::isAnimating() const
{
    if (!m_visible)
        return false;
    const auto now = m_timers.now();
    return m_viewAlpha.isRunningAt(now) || m_glowRadius.isRunningAt(now) || m_glowProcessing.isRunningAt(now) ||
           (m_hasGlow && m_glowPulse) || m_meteorSince.has_value();
}

void RecordingOverlayModel::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit visibleChanged(visible);
}

void RecordingOverlayModel::setFrame(QRect frame)
{
    if (m_frame == frame)
        return;
    m_frame = frame;
    emit frameChanged(frame);
}

void RecordingOverlayModel::updateAnimation()
{
    if (!isAnimating()) {
        m_frameTimer->stop();
        return;
    }
    if (m_frameTimer->isActive())
        return;
    m_frameTimer->start(frameInterval, true, [this] {
        emit lookChanged();
        if (!isAnimating())
            m_frameTimer->stop();
    });
}
