#pragma once

#include "ManualTimerSource.h"
#include "app/AppState.h"
#include "app/NoModelAlert.h"
#include "app/RecordingIndicator.h"
#include "audio/NeuralVAD.h"
#include "desktop/DesktopFakes.h"
#include "fakes/FakeAudioInput.h"
#include "fakes/FakeAudioOutput.h"
#include "learning/CorrectionStore.h"
#include "os/AudioInput.h"
#include "os/AudioInputSink.h"
#include "os/AudioOutput.h"
#include "recognition/SpeechRecognizer.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// A recogniser with scripted answers, recording what it was given. A load
// or a recognition can be held back until the test releases it.
class ScriptedRecognizer final : public SpeechRecognizer {
public:
    bool modelExists(WhisperModel model) const override { return present.contains(model); }
    std::optional<WhisperError> loadModel(WhisperModel model) override
    {
        std::unique_lock lock(m_mutex);
        loadAttempts.push_back(model);
        m_loadThread = QThread::currentThread();
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !holdLoads; });
        if (!present.contains(model))
            return WhisperError{WhisperError::Kind::modelNotFound, WhisperModels::rawValue(model)};
        if (broken.contains(model))
            return WhisperError{WhisperError::Kind::loadFailed, WhisperModels::rawValue(model)};
        loaded = model;
        return std::nullopt;
    }
    bool isModelLoaded() const override
    {
        std::lock_guard lock(m_mutex);
        return loaded.has_value();
    }
    std::optional<QString> transcribe(std::span<const float> samples, const QStringList& vocabulary) const override
    {
        std::unique_lock lock(m_mutex);
        const std::size_t index = m_calls.size();
        m_calls.push_back({std::vector<float>(samples.begin(), samples.end()), vocabulary});
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !held.contains(index); });
        return index < answers.size() ? answers[index] : std::optional<QString>(QStringLiteral("text"));
    }

    struct Call {
        std::vector<float> samples;
        QStringList vocabulary;
    };
    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void release(std::size_t index)
    {
        std::lock_guard lock(m_mutex);
        held.erase(index);
        m_changed.notify_all();
    }
    // Lets every held load, and every later one, run.
    void releaseLoads()
    {
        std::lock_guard lock(m_mutex);
        holdLoads = false;
        m_changed.notify_all();
    }
    std::size_t loadsStarted() const
    {
        std::lock_guard lock(m_mutex);
        return loadAttempts.size();
    }
    // The thread the latest load ran on.
    QThread* loadThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_loadThread;
    }

    std::set<WhisperModel> present;
    std::set<WhisperModel> broken;
    std::optional<WhisperModel> loaded;
    std::vector<WhisperModel> loadAttempts;
    std::vector<std::optional<QString>> answers; // by call; "text" beyond
    std::set<std::size_t> held;                  // calls that wait for release()
    bool holdLoads = false;                      // loads wait for releaseLoads()

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable std::vector<Call> m_calls;
    QThread* m_loadThread = nullptr;
};

class RecordingView final : public RecordingIndicator {
public:
    void show() override { calls.push_back("show"); }
    void showProcessing() override { calls.push_back("showProcessing"); }
    void hide() override { calls.push_back("hide"); }
    void updateLevel(double level) override { levels.push_back(level); }

    std::vector<std::string> calls;
    std::vector<double> levels;
};

class ScriptedAlert final : public NoModelAlert {
public:
    bool runModal() override
    {
        ++shown;
        return openSettings;
    }
    bool openSettings = false;
    int shown = 0;
};

// A neural voice model that calls a window speech when its first sample is
// loud, so the test decides window by window.
class LoudnessVAD final : public NeuralVAD {
public:
    float speechProbabilityForSamples(const float* samples, std::int32_t) override
    {
        return samples[0] > 0.1f ? 1.0f : 0.0f;
    }
    void resetState() override {}
};

// A neural voice model whose probability grows with the window's level,
// from 0 at -70 dBFS to 1 at -10 dBFS: -46 dBFS (an amplitude of 0.005) is
// 0.4, under the threshold of the default sensitivity.
class LevelVAD final : public NeuralVAD {
public:
    float speechProbabilityForSamples(const float* samples, std::int32_t length) override
    {
        double sum = 0.0;
        for (std::int32_t i = 0; i < length; ++i)
            sum += double(samples[i]) * double(samples[i]);
        const double db = sum > 0.0 ? 10.0 * std::log10(sum / length) : -120.0;
        return static_cast<float>(std::clamp((db + 70.0) / 60.0, 0.0, 1.0));
    }
    void resetState() override {}
};

// Every desktop service of the coordinator as a fake, in virtual time.
struct FakeDesktop {
    AppState::Services services(std::shared_ptr<SpeechRecognizer> recognizer,
                                std::function<std::unique_ptr<CorrectionStore>()> openStore,
                                std::function<std::uint64_t()> modifierFlags,
                                std::unique_ptr<NeuralVAD> neural = nullptr)
    {
        return AppState::Services{
            .keyboardMonitor = keyboard,
            .eventPoster = poster,
            .pasteboard = pasteboard,
            .workspace = workspace,
            .permissionProbe = permissions,
            .audioInput = microphone,
            .audioOutput = speaker,
            .timers = timers,
            .whisperEngine = std::move(recognizer),
            .openCorrectionStore = std::move(openStore),
            .currentModifierFlags = std::move(modifierFlags),
            .ownBundleIdentifier = QStringLiteral("talvinko"),
            .neuralVAD = std::move(neural),
        };
    }

    FakeKeyboardMonitor keyboard;
    RecordingEventPoster poster;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakePermissionProbe permissions;
    FakeAudioInput microphone;
    FakeAudioOutput speaker;
    ManualTimerSource timers;
};
