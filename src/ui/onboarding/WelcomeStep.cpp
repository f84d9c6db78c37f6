#include "WelcomeStep.h"

#include "ui/calibration/ScreenStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using ScreenStyle::Font;

WelcomeStep::WelcomeStep(std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->addStretch();
    layout->addWidget(ScreenStyle::symbolLabel(QStringLiteral("mic.badge.plus"), 48, ScreenStyle::accent(*this), this));

    auto* title = new QLabel(QStringLiteral("Willkommen bei Talvinko"), this);
    ScreenStyle::apply(*title, Font::largeTitle);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* intro = new QLabel(QStringLiteral("Diktiere Text an beliebiger Stelle auf deinem Computer.\nAngetrieben von "
                                            "lokaler KI — dein Audio verlässt niemals deinen Computer."),
                             this);
    ScreenStyle::apply(*intro, Font::body);
    ScreenStyle::makeSecondary(*intro);
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    ScreenStyle::setWrappedWidth(*intro, 440);
    layout->addWidget(intro, 0, Qt::AlignHCenter);

    auto* features = new QVBoxLayout;
    features->setSpacing(8);
    features->setContentsMargins(0, 8, 0, 0);
    const std::pair<const char*, const char*> rows[] = {
        {"lock.shield", "100% privat — alles wird lokal verarbeitet"},
        {"globe", "Deutsch mit integrierten englischen Fachbegriffen"},
        {"keyboard", "Hotkey halten, sprechen, loslassen — Text erscheint am Cursor"},
        {"brain", "Lernt dein Vokabular und korrigiert Fehler über die Zeit"},
    };
    for (const auto& [symbol, text] : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* icon = ScreenStyle::symbolLabel(QString::fromUtf8(symbol), 16, ScreenStyle::accent(*this), this);
        icon->setFixedWidth(24);
        auto* label = new QLabel(QString::fromUtf8(text), this);
        ScreenStyle::apply(*label, Font::subheadline);
        row->addWidget(icon);
        row->addWidget(label);
        row->addStretch();
        features->addLayout(row);
    }
    auto* featureBox = new QWidget(this);
    featureBox->setLayout(features);
    layout->addWidget(featureBox, 0, Qt::AlignHCenter);

    m_continue = new QPushButton(QStringLiteral("Los geht's"), this);
    ScreenStyle::makePrimary(*m_continue);
    layout->addWidget(m_continue, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_continue, &QPushButton::clicked, this, std::move(onContinue));
    setFocusProxy(m_continue);
}
