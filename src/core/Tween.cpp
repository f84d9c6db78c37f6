#include "Tween.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

// The four standard curves as cubic Béziers through (0,0) and (1,1).
double eased(Tween::Timing timing, double progress)
{
    if (timing == Tween::Timing::linear)
        return progress;
    static const auto curve = [](double x1, double y1, double x2, double y2) {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
        return c;
    };
    static const QEasingCurve easeIn = curve(0.42, 0.0, 1.0, 1.0);
    static const QEasingCurve easeOut = curve(0.0, 0.0, 0.58, 1.0);
    static const QEasingCurve easeInEaseOut = curve(0.42, 0.0, 0.58, 1.0);
    switch (timing) {
    case Tween::Timing::easeIn:
        return easeIn.valueForProgress(progress);
    case Tween::Timing::easeOut:
        return easeOut.valueForProgress(progress);
    default:
        return easeInEaseOut.valueForProgress(progress);
    }
}

} // namespace

Tween::Tween(double value)
    : m_from(value)
    , m_to(value)
{
}

Tween::Tween(double from, double to, std::chrono::milliseconds start, std::chrono::milliseconds duration,
             Timing timing)
    : m_from(from)
    , m_to(to)
    , m_start(start)
    , m_duration(duration)
    , m_timing(timing)
{
}

Tween& Tween::autoreversingForever()
{
    m_forever = true;
    return *this;
}

double Tween::valueAt(std::chrono::milliseconds now) const
{
    if (m_duration.count() <= 0 || now <= m_start)
        return m_duration.count() <= 0 ? m_to : m_from;
    const double elapsed = static_cast<double>((now - m_start).count()) / static_cast<double>(m_duration.count());
    double progress = 0.0;
    if (m_forever) {
        const double cycle = std::fmod(elapsed, 2.0);
        progress = cycle <= 1.0 ? cycle : 2.0 - cycle;
    } else {
        progress = std::min(elapsed, 1.0);
    }
    return m_from + (m_to - m_from) * eased(m_timing, progress);
}

bool Tween::isRunningAt(std::chrono::milliseconds now) const
{
    if (m_from == m_to || m_duration.count() <= 0)
        return false;
    return m_forever || now < m_start + m_duration;
}
