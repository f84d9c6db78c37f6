#pragma once

#include <QString>

#include <future>
#include <memory>
#include <mutex>
#include <vector>

// The question for a recording the recognition server did not recognise
// while no local model could: "Erneut versuchen" sends it once more,
// "Verwerfen" gives it up. The recording waits on its recognising thread
// for the answer; the window is non-modal and the push-to-talk key stays free.
class ServerRetryPrompt {
public:
    ServerRetryPrompt() = default;
    ServerRetryPrompt(const ServerRetryPrompt&) = delete;
    ServerRetryPrompt& operator=(const ServerRetryPrompt&) = delete;

    // From a recognising thread: shows the question on the main thread and
    // blocks until it is answered (or close() gives the answer no).
    bool ask(const QString& problem);
    // At quit: every open question and every later one is answered no, so
    // that no thread waits for a window that will not come.
    void close();

    static QString questionText(const QString& problem);

private:
    // One question; its window may outlive the prompt.
    struct Pending {
        std::mutex mutex;
        std::promise<bool> answer;
        bool answered = false;
        void give(bool retry);
        bool isAnswered();
    };

    std::mutex m_mutex;
    bool m_closed = false;
    std::vector<std::shared_ptr<Pending>> m_open;
};
