#include "WhisperContext.h"

#include <QThread>

#include <future>

std::unique_ptr<WhisperContext> WhisperContext::create(const QString& modelPath)
{
    auto bridge = WhisperBridge::create(modelPath);
    if (!bridge)
        return nullptr;
    return std::unique_ptr<WhisperContext>(new WhisperContext(std::move(bridge)));
}

WhisperContext::WhisperContext(std::unique_ptr<WhisperBridge> bridge)
    : m_bridge(std::move(bridge))
    , m_thread(QThread::create([this] { runJobs(); }))
{
    m_thread->setObjectName(QString::fromLatin1(queueLabel));
    m_thread->start();
}

WhisperContext::~WhisperContext()
{
    enqueue([this] { m_bridge.reset(); });
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread->wait();
}

std::optional<QString> WhisperContext::transcribe(std::span<const float> samples,
                                                  const std::optional<QString>& language,
                                                  const std::optional<QString>& initialPrompt, int beamSize,
                                                  float temperature)
{
    std::optional<QString> result;
    sync([&](WhisperBridge& bridge) {
        result = bridge.transcribe(samples.data(), static_cast<std::int32_t>(samples.size()), language, initialPrompt,
                                   static_cast<std::int32_t>(beamSize), temperature);
    });
    return result;
}

void WhisperContext::sync(const std::function<void(WhisperBridge&)>& job)
{
    std::promise<void> done;
    enqueue([&] {
        try {
            job(*m_bridge);
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    done.get_future().get();
}

void WhisperContext::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WhisperContext::runJobs()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}
