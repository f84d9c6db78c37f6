#pragma once

#include "HistoryRetention.h"
#include "HotkeyConfiguration.h"
#include "RecognitionServer.h"
#include "TextInjectionMethod.h"
#include "WhisperModel.h"

#include <QObject>

#include <cstdint>
#include <optional>

class DefaultsDomain;

// The user's persistent preferences. Each is read once at construction
// (a missing or wrongly typed value gives the default) and written through
// to the defaults domain on every assignment, after observers were told.
class AppSettings final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppSettings)

public:
    // The range of autoSendDelay in milliseconds; vadSensitivity lies in [0, 1].
    // A stored value outside its range reads as the default, and assigning
    // one is ignored: nothing is notified or written.
    static constexpr std::int64_t minAutoSendDelay = 0;
    static constexpr std::int64_t maxAutoSendDelay = 10000;

    // The domain must outlive the settings.
    explicit AppSettings(DefaultsDomain& defaults, QObject* parent = nullptr);

    WhisperModel whisperModel() const { return m_whisperModel; }
    bool autoSendReturn() const { return m_autoSendReturn; }
    std::int64_t autoSendDelay() const { return m_autoSendDelay; }
    std::uint16_t hotkeyCode() const { return m_hotkeyCode; }
    std::uint64_t hotkeyModifiers() const { return m_hotkeyModifiers; }
    TextInjectionMethod textInjectionMethod() const { return m_textInjectionMethod; }
    bool isOnboardingComplete() const { return m_isOnboardingComplete; }
    float vadSensitivity() const { return m_vadSensitivity; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    bool restoreTargetApp() const { return m_restoreTargetApp; }
    // The sound server's id of the chosen microphone; empty means the
    // system's default (also for settings written before the choice existed).
    QString microphoneDevice() const { return m_microphoneDevice; }
    // How long past dictations are kept (seven days unless chosen).
    HistoryRetention historyRetention() const { return m_historyRetention; }
    // Local recognition unless the user chose a server.
    RecognitionServer recognitionServer() const { return m_recognitionServer; }

    void setWhisperModel(WhisperModel value);
    void setAutoSendReturn(bool value);
    void setAutoSendDelay(std::int64_t value);
    void setHotkeyCode(std::uint16_t value);
    // Masks with the top bit set cannot be stored (the domain keeps signed
    // 64-bit integers); key masks in use never set it.
    void setHotkeyModifiers(std::uint64_t value);
    void setTextInjectionMethod(TextInjectionMethod value);
    void setIsOnboardingComplete(bool value);
    void setVadSensitivity(float value);
    void setLaunchAtLogin(bool value);
    void setRestoreTargetApp(bool value);
    void setMicrophoneDevice(const QString& value);
    void setHistoryRetention(HistoryRetention value);
    void setRecognitionServer(const RecognitionServer& value);

    // The hotkey manager's configuration: none (the Fn key alone) for the
    // stored pair 63 / 0, otherwise the stored key and modifiers.
    std::optional<HotkeyConfiguration> hotkeyConfiguration() const;

signals:
    void whisperModelChanged();
    void autoSendReturnChanged();
    void autoSendDelayChanged();
    void hotkeyCodeChanged();
    void hotkeyModifiersChanged();
    void textInjectionMethodChanged();
    void isOnboardingCompleteChanged();
    void vadSensitivityChanged();
    void launchAtLoginChanged();
    void restoreTargetAppChanged();
    void microphoneDeviceChanged();
    void historyRetentionChanged();
    void recognitionServerChanged();

private:
    template <typename T, typename Signal>
    void assign(T& field, T value, const char* key, const QVariant& stored, Signal changed);

    DefaultsDomain& m_defaults;
    WhisperModel m_whisperModel;
    bool m_autoSendReturn;
    std::int64_t m_autoSendDelay;
    std::uint16_t m_hotkeyCode;
    std::uint64_t m_hotkeyModifiers;
    TextInjectionMethod m_textInjectionMethod;
    bool m_isOnboardingComplete;
    float m_vadSensitivity;
    bool m_launchAtLogin;
    bool m_restoreTargetApp;
    QString m_microphoneDevice;
    HistoryRetention m_historyRetention;
    RecognitionServer m_recognitionServer;
};
