#include "HotkeyTabModel.h"

#include "app/AppState.h"
#include "core/AppSettings.h"
#include "desktop/HotkeyDisplayName.h"
#include "desktop/HotkeyManager.h"

#include <cmath>

HotkeyTabModel::HotkeyTabModel(AppState& appState, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
{
    AppSettings& settings = m_appState.settings();
    connect(&m_appState, &AppState::hotkeyChanged, this, [this] {
        m_isRecordingKey = false;
        emit changed();
    });
    for (const auto signal : {&AppSettings::hotkeyCodeChanged, &AppSettings::hotkeyModifiersChanged,
                              &AppSettings::restoreTargetAppChanged, &AppSettings::autoSendReturnChanged,
                              &AppSettings::autoSendDelayChanged})
        connect(&settings, signal, this, &HotkeyTabModel::changed);
}

HotkeyTabModel::~HotkeyTabModel()
{
    cancelRecording();
}

QString HotkeyTabModel::hotkeyName() const
{
    const AppSettings& settings = m_appState.settings();
    return hotkeyDisplayName(settings.hotkeyCode(), settings.hotkeyModifiers(), KeyNameTable::settings);
}

std::optional<QString> HotkeyTabModel::fnNotReported() const
{
    if (!m_appState.isHotkeyUnusable())
        return std::nullopt;
    return QStringLiteral("Diese Tastatur meldet die Fn-Taste nicht. Wähle mit „Hotkey ändern“ eine andere Taste.");
}

QString HotkeyTabModel::recordButtonText() const
{
    return m_isRecordingKey ? QStringLiteral("Taste drücken...") : QStringLiteral("Hotkey ändern");
}

void HotkeyTabModel::toggleRecording()
{
    m_isRecordingKey = !m_isRecordingKey;
    if (m_isRecordingKey)
        // The coordinator stores the key, sets the manager's configuration
        // (none for Fn) and tells everyone through hotkeyChanged.
        m_appState.recordHotkey();
    else
        m_appState.hotkeyManager().setRecording(false);
    emit changed();
}

void HotkeyTabModel::cancelRecording()
{
    if (m_isRecordingKey)
        toggleRecording();
}

bool HotkeyTabModel::restoreTargetApp() const
{
    return m_appState.settings().restoreTargetApp();
}

void HotkeyTabModel::setRestoreTargetApp(bool on)
{
    m_appState.settings().setRestoreTargetApp(on);
}

bool HotkeyTabModel::autoSendReturn() const
{
    return m_appState.settings().autoSendReturn();
}

void HotkeyTabModel::setAutoSendReturn(bool on)
{
    m_appState.settings().setAutoSendReturn(on);
}

int HotkeyTabModel::autoSendDelay() const
{
    return static_cast<int>(m_appState.settings().autoSendDelay());
}

void HotkeyTabModel::setAutoSendDelay(double milliseconds)
{
    if (!delayEnabled())
        return;
    m_appState.settings().setAutoSendDelay(static_cast<std::int64_t>(std::trunc(milliseconds)));
}

QString HotkeyTabModel::delayLabel() const
{
    return QString::number(autoSendDelay()) + QStringLiteral(" ms");
}

void HotkeyTabModel::setKeyBindingGuide(const KeyBindingGuide* guide)
{
    m_guide = guide;
    m_guideSubscription = guide ? guide->observe([this] { emit changed(); }) : nullptr;
}

std::optional<KeyBindingGuide::Guide> HotkeyTabModel::keyBinding() const
{
    if (!m_guide)
        return std::nullopt;
    return m_guide->guide(m_appState.settings().hotkeyConfiguration());
}
