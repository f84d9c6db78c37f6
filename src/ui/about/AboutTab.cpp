#include "AboutTab.h"

#include "AboutInfo.h"
#include "ui/common/FontRole.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowWidth = 250;

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(kRowWidth);
    return line;
}

QLabel* label(const QString& text, FontRole role, bool bold = false)
{
    auto* result = new QLabel(text);
    QFont font = fontFor(role);
    font.setBold(bold || font.bold());
    result->setFont(font);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

void fade(QLabel* target, qreal alpha)
{
    QPalette palette = target->palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(alpha);
    palette.setColor(QPalette::WindowText, color);
    target->setPalette(palette);
}

} // namespace

AboutTab::AboutTab(OpenDocument openDocument, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setAlignment(Qt::AlignHCenter);

    auto* icon = new QLabel;
    icon->setPixmap(QIcon(QStringLiteral(":/icons/talvinko.svg")).pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(label(QStringLiteral("Talvinko"), FontRole::title, true), 0, Qt::AlignHCenter);
    QLabel* version = label(AboutInfo::versionText(), FontRole::subheadline);
    version->setObjectName(QStringLiteral("versionText"));
    fade(version, 0.7);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    QLabel* backend = label(AboutInfo::computeBackendText(), FontRole::caption);
    backend->setObjectName(QStringLiteral("computeBackendText"));
    // One line when a variant runs; the longer sentence of a missing one
    // wraps at the rows' width.
    backend->setWordWrap(true);
    backend->setAlignment(Qt::AlignCenter);
    backend->setFixedWidth(kRowWidth);
    backend->setMinimumHeight(backend->heightForWidth(kRowWidth));
    fade(backend, 0.5);
    layout->addWidget(backend, 0, Qt::AlignHCenter);
    QLabel* tagline = label(QStringLiteral("Lokale Diktiersoftware für deinen Computer"), FontRole::caption);
    fade(tagline, 0.5);
    layout->addWidget(tagline, 0, Qt::AlignHCenter);
    layout->addWidget(divider(), 0, Qt::AlignHCenter);

    layout->addWidget(label(QStringLiteral("Open-Source-Lizenzen"), FontRole::caption, true), 0, Qt::AlignHCenter);
    auto* licences = new QVBoxLayout;
    licences->setSpacing(4);
    for (const AboutInfo::Licence& entry : AboutInfo::licences()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("licenceRow"));
        row->setFixedWidth(kRowWidth);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel(entry.name);
        name->setFont(fontFor(FontRole::subheadline));
        auto* licence = new QLabel(entry.licence);
        licence->setFont(fontFor(FontRole::caption));
        fade(licence, 0.7);
        rowLayout->addWidget(name);
        rowLayout->addStretch();
        rowLayout->addWidget(licence);
        licences->addWidget(row, 0, Qt::AlignHCenter);
    }
    layout->addLayout(licences);
    layout->addWidget(divider(), 0, Qt::AlignHCenter);

    layout->addWidget(label(QStringLiteral("Rechtliches"), FontRole::caption, true), 0, Qt::AlignHCenter);
    auto* links = new QHBoxLayout;
    links->setSpacing(16);
    links->addStretch();
    for (const AboutInfo::LegalDocument& document : AboutInfo::legalDocuments()) {
        auto* link = new QPushButton(document.title);
        link->setObjectName(QStringLiteral("legalLink"));
        link->setFlat(true);
        link->setFont(fontFor(FontRole::caption));
        link->setCursor(Qt::PointingHandCursor);
        QPalette palette = link->palette();
        palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
        link->setPalette(palette);
        connect(link, &QPushButton::clicked, this, [openDocument, document] {
            if (openDocument)
                openDocument(document.title, document.resource);
        });
        links->addWidget(link);
    }
    links->addStretch();
    layout->addLayout(links);
    layout->addStretch();
    // At least 300 x 300, and never so small that a row is cut.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(300, 300)));
}
