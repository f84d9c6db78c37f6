#include "HotkeySetupStep.h"

#include "app/AppState.h"
#include "core/AppSettings.h"
#include "desktop/HotkeyDisplayName.h"
#include "desktop/HotkeyManager.h"
#include "ui/keybinding/KeyBindingPanel.h"
#include "ui/keybinding/ToggleShortcutPanel.h"
#include "ui/calibration/ScreenStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using ScreenStyle::Font;

HotkeySetupStep::HotkeySetupStep(AppState& appState, std::function<void()> onContinue, QWidget* parent,
                                 const KeyBindingGuide* guide, ToggleShortcutOffer* toggleOffer)
    : QWidget(parent)
    , m_appState(appState)
    , m_guide(guide)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->addStretch();

    auto* title = new QLabel(QStringLiteral("Hotkey festlegen"), this);
    ScreenStyle::apply(*title, Font::title2);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* subtitle = new QLabel(
        QStringLiteral("Wähle die Taste, die du beim Diktieren gedrückt hältst.\nStandard ist die Fn-Taste."), this);
    ScreenStyle::apply(*subtitle, Font::subheadline);
    ScreenStyle::makeSecondary(*subtitle);
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);

    m_keyBox = new QLabel(this);
    QFont keyFont = ScreenStyle::font(Font::body);
    keyFont.setPixelSize(32);
    keyFont.setWeight(QFont::Medium);
    m_keyBox->setFont(keyFont);
    m_keyBox->setAlignment(Qt::AlignCenter);
    m_keyBox->setMinimumSize(120, 80);
    m_keyBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_keyBox->setAccessibleName(QStringLiteral("Aktueller Hotkey"));
    layout->addWidget(m_keyBox, 0, Qt::AlignHCenter);

    m_fnHint = new QLabel(fnUnavailableText, this);
    ScreenStyle::apply(*m_fnHint, Font::body);
    ScreenStyle::setTextColor(*m_fnHint, ScreenStyle::orange());
    m_fnHint->setAlignment(Qt::AlignCenter);
    m_fnHint->setWordWrap(true);
    ScreenStyle::setWrappedWidth(*m_fnHint, 440);
    layout->addWidget(m_fnHint, 0, Qt::AlignHCenter);

    m_recordButton = new QPushButton(this);
    layout->addWidget(m_recordButton, 0, Qt::AlignHCenter);
    if (m_guide) {
        m_keyBinding = new KeyBindingPanel(this);
        m_keyBinding->setFixedWidth(540);
        layout->addWidget(m_keyBinding, 0, Qt::AlignHCenter);
        m_guideSubscription = m_guide->observe([this] { refresh(); });
    }
    if (toggleOffer) {
        m_toggleShortcut = new ToggleShortcutPanel(*toggleOffer, this);
        m_toggleShortcut->setFixedWidth(540);
        layout->addWidget(m_toggleShortcut, 0, Qt::AlignHCenter);
    }
    if (m_guide || toggleOffer) {
        connect(&m_appState, &AppState::recordingStateChanged, this, [this] {
            if (m_appState.recordingState() == RecordingState::recording && !m_testPassed) {
                m_testPassed = true;
                refresh();
            }
        });
    }
    connect(m_recordButton, &QPushButton::clicked, this, &HotkeySetupStep::toggleRecording);

    m_confirmation = new QLabel(
        ScreenStyle::symbolGlyph(QStringLiteral("checkmark.circle.fill")) + QStringLiteral(" Hotkey gesetzt!"), this);
    ScreenStyle::setTextColor(*m_confirmation, ScreenStyle::green());
    m_confirmation->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_confirmation);
    m_instruction = new QLabel(QStringLiteral("Drücke und lasse deinen Hotkey los, um ihn zu testen."), this);
    ScreenStyle::apply(*m_instruction, Font::caption);
    ScreenStyle::makeSecondary(*m_instruction);
    m_instruction->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_instruction);

    m_continue = new QPushButton(QStringLiteral("Weiter"), this);
    ScreenStyle::makePrimary(*m_continue);
    layout->addWidget(m_continue, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_continue, &QPushButton::clicked, this, std::move(onContinue));

    connect(&m_appState, &AppState::hotkeyChanged, this, &HotkeySetupStep::keyRecorded);
    refresh();
}

HotkeySetupStep::~HotkeySetupStep()
{
    // A recording still waiting for its key ends with the step.
    if (m_isRecordingKey)
        m_appState.hotkeyManager().setRecording(false);
}

QString HotkeySetupStep::keyName() const
{
    const AppSettings& settings = m_appState.settings();
    return hotkeyDisplayName(settings.hotkeyCode(), settings.hotkeyModifiers(), KeyNameTable::onboarding);
}

bool HotkeySetupStep::isFnUnavailable() const
{
    return m_appState.isHotkeyUnusable();
}

void HotkeySetupStep::toggleRecording()
{
    if (m_isRecordingKey) {
        m_appState.hotkeyManager().setRecording(false);
        m_isRecordingKey = false;
    } else {
        m_isRecordingKey = true;
        // Stores the key and modifiers in the settings and hands the manager
        // its new configuration (none for Fn); hotkeyChanged follows.
        m_appState.recordHotkey();
    }
    refresh();
}

void HotkeySetupStep::keyRecorded()
{
    // A key recorded elsewhere (the tray) only changes the key shown.
    if (m_isRecordingKey) {
        m_isRecordingKey = false;
        m_testPassed = true;
    }
    refresh();
}

void HotkeySetupStep::refresh()
{
    const bool fnUnavailable = isFnUnavailable();
    m_keyBox->setText(keyName());
    m_keyBox->setVisible(!fnUnavailable);
    m_fnHint->setVisible(fnUnavailable);
    m_keyBox->setStyleSheet(m_isRecordingKey
                                ? QStringLiteral("QLabel { background: rgba(0,0,0,0.1); border: 2px solid %1;"
                                                 " border-radius: 12px; padding: 0 16px; }")
                                      .arg(ScreenStyle::red().name())
                                : QStringLiteral("QLabel { background: rgba(0,0,0,0.1); border: 1px solid "
                                                 "rgba(128,128,128,0.3); border-radius: 12px; padding: 0 16px; }"));
    m_recordButton->setText(m_isRecordingKey ? QStringLiteral("Taste drücken...") : QStringLiteral("Taste ändern"));
    if (m_keyBinding)
        m_keyBinding->show(m_guide->guide(m_appState.settings().hotkeyConfiguration()));
    m_confirmation->setVisible(m_testPassed);
    m_instruction->setVisible(!m_testPassed);
    setFocusProxy(fnUnavailable || m_isRecordingKey ? m_recordButton : m_continue);
    focusProxy()->setFocus();
}
