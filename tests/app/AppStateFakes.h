#pragma once

#include "ManualTimerSource.h"
#include "app/AppState.h"
#include "app/NoModelAlert.h"
#include "app/RecordingIndicator.h"
#include "audio/NeuralVAD.h"
#include "desktop/DesktopFakes.h"
#include "learning/CorrectionStore.h"
#include "os/AudioInput.h"
#include "os/AudioInputSink.h"
#include "os/AudioOutput.h"
#include "recognition/SpeechRecognizer.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// A 16 kHz mono microphone whose frames the test hands over, each block on a
// thread of its own as a device does.
class FakeMicrophone final : public AudioInput {
public:
    AudioInputFormat selectDefaultInput() override { return {16000.0, 1}; }
    std::optional<QString> start(std::shared_ptr<AudioInputSink> newSink, int) override
    {
        ++starts;
        if (failStart)
            return QStringLiteral("no microphone");
        sink = std::move(newSink);
        return std::nullopt;
    }
    void stop() override
    {
        ++stops;
        sink.reset();
    }
    bool canOpenDefaultInput() override { return true; }

    bool isOpen() const { return sink != nullptr; }
    // Hands `count` samples of `value` over in blocks of 1365.
    void speak(std::size_t count, float value = 0.3f)
    {
        while (count > 0 && sink) {
            const std::size_t block = std::min<std::size_t>(count, 1365);
            const std::vector<float> frames(block, value);
            std::thread([&] { sink->audioFrames(frames.data(), frames.size()); }).join();
            count -= block;
        }
    }

    bool failStart = false;
    int starts = 0;
    int stops = 0;
    std::shared_ptr<AudioInputSink> sink;
};

class SilentSpeaker final : public AudioOutput {
public:
    bool isRunning() const override { return running; }
    bool start(int) override { return running = true; }
    void play(std::shared_ptr<const std::vector<float>>) override { ++chimes; }

    bool running = false;
    int chimes = 0;
};

// A recogniser with scripted answers, recording what it was given. A
// recognition can be held back until the test releases it.
class ScriptedRecognizer final : public SpeechRecognizer {
public:
    bool modelExists(WhisperModel model) const override { return present.contains(model); }
    std::optional<WhisperError> loadModel(WhisperModel model) override
    {
        loadAttempts.push_back(model);
        if (!present.contains(model))
            return WhisperError{WhisperError::Kind::modelNotFound, WhisperModels::rawValue(model)};
        if (broken.contains(model))
            return WhisperError{WhisperError::Kind::loadFailed, WhisperModels::rawValue(model)};
        loaded = model;
        return std::nullopt;
    }
    bool isModelLoaded() const override { return loaded.has_value(); }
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

    std::set<WhisperModel> present;
    std::set<WhisperModel> broken;
    std::optional<WhisperModel> loaded;
    std::vector<WhisperModel> loadAttempts;
    std::vector<std::optional<QString>> answers; // by call; "text" beyond
    std::set<std::size_t> held;                  // calls that wait for release()

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable std::vector<Call> m_calls;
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
    FakeMicrophone microphone;
    SilentSpeaker speaker;
    ManualTimerSource timers;
};
