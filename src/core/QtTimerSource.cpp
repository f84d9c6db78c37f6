#include "QtTimerSource.h"

#include <QTimer>

namespace {

class QtTimer final : public Timer {
public:
    QtTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The callback may restart or destroy this timer: call a copy.
            auto callback = m_callback;
            if (callback)
                callback();
        });
    }

    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) override
    {
        m_timer.stop();
        m_callback = std::move(callback);
        m_timer.setSingleShot(!repeating);
        m_timer.start(interval);
    }

    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace

QtTimerSource::QtTimerSource() { m_clock.start(); }

std::unique_ptr<Timer> QtTimerSource::createTimer() { return std::make_unique<QtTimer>(); }

std::chrono::milliseconds QtTimerSource::now() const { return std::chrono::milliseconds(m_clock.elapsed()); }
