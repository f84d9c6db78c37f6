#include "ReadyStep.h"

#include "ui/calibration/ScreenStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using ScreenStyle::Font;

ReadyStep::ReadyStep(std::function<void()> onStart, OpenLegalDocument openLegalDocument, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addStretch();
    layout->addWidget(ScreenStyle::symbolLabel(QStringLiteral("checkmark.seal.fill"), 48, ScreenStyle::green(), this));

    auto* title = new QLabel(QStringLiteral("Alles eingerichtet!"), this);
    ScreenStyle::apply(*title, Font::largeTitle);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* intro = new QLabel(QStringLiteral("Talvinko ist einsatzbereit.\nHalte deinen Hotkey, sprich, und lasse los, "
                                            "um Text an beliebiger Stelle zu diktieren."),
                             this);
    ScreenStyle::apply(*intro, Font::body);
    ScreenStyle::makeSecondary(*intro);
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    ScreenStyle::setWrappedWidth(*intro, 440);
    layout->addWidget(intro, 0, Qt::AlignHCenter);

    auto* checklist = new QWidget(this);
    auto* checks = new QVBoxLayout(checklist);
    checks->setSpacing(4);
    for (const char* text : {"Berechtigungen erteilt", "Modell ausgewählt", "Hotkey konfiguriert", "Stimme kalibriert",
                             "Vokabular importiert"}) {
        auto* row = new QHBoxLayout;
        row->addWidget(
            ScreenStyle::symbolLabel(QStringLiteral("checkmark.circle.fill"), 14, ScreenStyle::green(), checklist));
        auto* label = new QLabel(QString::fromUtf8(text), checklist);
        ScreenStyle::apply(*label, Font::subheadline);
        row->addWidget(label);
        row->addStretch();
        checks->addLayout(row);
    }
    layout->addWidget(checklist, 0, Qt::AlignHCenter);

    m_start = new QPushButton(QStringLiteral("Talvinko starten"), this);
    ScreenStyle::makePrimary(*m_start);
    layout->addWidget(m_start, 0, Qt::AlignHCenter);
    connect(m_start, &QPushButton::clicked, this, std::move(onStart));
    setFocusProxy(m_start);

    m_links = new QWidget(this);
    auto* legal = new QVBoxLayout(m_links);
    legal->setContentsMargins(0, 0, 0, 0);
    legal->setSpacing(2);
    auto* notice = new QLabel(QStringLiteral("Mit dem Start nimmst du die Datenschutzerklärung zur Kenntnis."),
                              m_links);
    ScreenStyle::apply(*notice, Font::caption);
    ScreenStyle::makeSecondary(*notice);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    ScreenStyle::setWrappedWidth(*notice, 460);
    legal->addWidget(notice, 0, Qt::AlignHCenter);
    auto* linkButtons = new QHBoxLayout;
    linkButtons->addStretch();
    for (const auto& [text, document] : {std::pair {"Datenschutz", LegalDocument::privacy}}) {
        auto* link = new QPushButton(QString::fromUtf8(text), m_links);
        link->setFlat(true);
        link->setFont(ScreenStyle::font(Font::caption));
        link->setCursor(Qt::PointingHandCursor);
        ScreenStyle::setTextColor(*link, ScreenStyle::accent(*this));
        connect(link, &QPushButton::clicked, this, [openLegalDocument, document] { openLegalDocument(document); });
        linkButtons->addWidget(link);
    }
    linkButtons->addStretch();
    legal->addLayout(linkButtons);
    layout->addWidget(m_links);
    // Without the documents there is nothing to accept or open.
    m_links->setVisible(openLegalDocument != nullptr);
    layout->addStretch();
}
