#include "PermissionsStep.h"

#include "core/TimerSource.h"
#include "desktop/PermissionManager.h"
#include "ui/calibration/ScreenStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using ScreenStyle::Font;

PermissionsStep::PermissionsStep(PermissionManager& permissions, TimerSource& timers, std::function<void()> onContinue,
                                 QWidget* parent)
    : QWidget(parent)
    , m_permissions(permissions)
    , m_refreshTimer(timers.createTimer())
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->addStretch();

    auto* title = new QLabel(QStringLiteral("Berechtigungen"), this);
    ScreenStyle::apply(*title, Font::title2);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* subtitle = new QLabel(
        QStringLiteral("Talvinko benötigt einige Systemberechtigungen, um korrekt zu funktionieren."), this);
    ScreenStyle::apply(*subtitle, Font::subheadline);
    ScreenStyle::makeSecondary(*subtitle);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("permissionBox"));
    box->setStyleSheet(QStringLiteral("QFrame#permissionBox { border: 1px solid %1; border-radius: 10px; }")
                           .arg(palette().color(QPalette::Mid).name()));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(10);
    for (const Permission permission : Permissions::allCases) {
        auto* row = new QHBoxLayout;
        Row& widgets = m_rows.at(static_cast<std::size_t>(permission));
        widgets.symbol = new QLabel(box);
        widgets.symbol->setFixedWidth(28);
        widgets.symbol->setAlignment(Qt::AlignCenter);
        QFont symbolFont = ScreenStyle::font(Font::title3);
        widgets.symbol->setFont(symbolFont);
        row->addWidget(widgets.symbol);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(Permissions::rawValue(permission), box);
        ScreenStyle::apply(*name, Font::headline);
        QString reasonText = Permissions::reasonText(permission);
        if (permission == Permission::accessibility && !m_permissions.consentHint().isEmpty())
            reasonText += QLatin1Char(' ') + m_permissions.consentHint();
        auto* reason = new QLabel(reasonText, box);
        ScreenStyle::apply(*reason, Font::caption);
        ScreenStyle::makeSecondary(*reason);
        reason->setWordWrap(true);
        texts->addWidget(name);
        texts->addWidget(reason);
        row->addLayout(texts, 1);

        widgets.grant = new QPushButton(QStringLiteral("Erteilen"), box);
        connect(widgets.grant, &QPushButton::clicked, this, [this, permission] {
            // X11 has no consent dialog for the two input permissions: the
            // request does nothing there, so the help says what is missing.
            m_permissions.requestAccess(permission);
            if (permission != Permission::microphone)
                m_permissions.openAccessibilitySettings();
        });
        row->addWidget(widgets.grant);
        rows->addLayout(row);
    }
    layout->addWidget(box);

    auto* note = new QLabel(QStringLiteral("Nach dem Erteilen der Berechtigungen kann es einen Moment dauern, bis "
                                           "sie erkannt werden. Du kannst trotzdem fortfahren."),
                            this);
    ScreenStyle::apply(*note, Font::caption);
    ScreenStyle::setTextColor(*note, ScreenStyle::orange());
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_continue = new QPushButton(QStringLiteral("Weiter"), this);
    ScreenStyle::makePrimary(*m_continue);
    m_openSettings = new QPushButton(QStringLiteral("Hilfe zu Berechtigungen"), this);
    buttons->addWidget(m_continue);
    buttons->addWidget(m_openSettings);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    connect(m_continue, &QPushButton::clicked, this, std::move(onContinue));
    setFocusProxy(m_continue);
    connect(m_openSettings, &QPushButton::clicked, this, [this] { m_permissions.openAccessibilitySettings(); });

    refresh();
    m_refreshTimer->start(refreshInterval, true, [this] { refresh(); });
}

PermissionsStep::~PermissionsStep() = default;

bool PermissionsStep::isRefreshing() const
{
    return m_refreshTimer->isActive();
}

QPushButton* PermissionsStep::grantButton(Permission permission) const
{
    return m_rows.at(static_cast<std::size_t>(permission)).grant;
}

QLabel* PermissionsStep::statusSymbol(Permission permission) const
{
    return m_rows.at(static_cast<std::size_t>(permission)).symbol;
}

void PermissionsStep::refresh()
{
    m_statuses = m_permissions.checkAllPermissions();
    bool allGranted = true;
    for (const auto& [permission, granted] : m_statuses) {
        const Row& row = m_rows.at(static_cast<std::size_t>(permission));
        row.symbol->setText(ScreenStyle::symbolGlyph(granted ? QStringLiteral("checkmark.circle.fill")
                                                             : QStringLiteral("xmark.circle")));
        row.symbol->setAccessibleName(granted ? QStringLiteral("erteilt") : QStringLiteral("fehlt"));
        ScreenStyle::setTextColor(*row.symbol, granted ? ScreenStyle::green() : ScreenStyle::red());
        row.grant->setVisible(!granted);
        allGranted = allGranted && granted;
    }
    m_openSettings->setVisible(!allGranted);
}
