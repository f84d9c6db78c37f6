#include "MenuBarView.h"

#include "MenuBarModel.h"
#include "ui/common/FontRole.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int kDotSize = 6;
constexpr Qt::WindowFlags kPopupFlags = Qt::Popup | Qt::FramelessWindowHint;
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::WindowStaysOnTopHint;
const QColor kOrange(0xff, 0x95, 0x00);

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPixmap dotPixmap(const QColor& color)
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(kDotSize, kDotSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, kDotSize, kDotSize));
    return pixmap;
}

QColor secondaryColor(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

QPushButton* smallButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setFont(fontFor(FontRole::subheadline));
    button->setAutoDefault(false);
    return button;
}

} // namespace

MenuBarView::MenuBarView(MenuBarModel& model, QWidget* parent)
    : QWidget(parent, kPopupFlags)
    , m_model(model)
{
    setObjectName(QStringLiteral("menuPanel"));
    setWindowTitle(QStringLiteral("Talvinko"));
    setFixedWidth(panelWidth);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(12, 12, 12, 12);

    // 1. Header.
    auto* header = new QHBoxLayout;
    auto* name = new QLabel(QStringLiteral("Talvinko"));
    name->setFont(fontFor(FontRole::headline));
    m_dot = new QLabel;
    m_dot->setObjectName(QStringLiteral("stateDot"));
    m_dot->setFixedSize(kDotSize, kDotSize);
    m_stateText = new QLabel;
    m_stateText->setObjectName(QStringLiteral("stateText"));
    m_stateText->setFont(fontFor(FontRole::caption));
    QPalette secondary = m_stateText->palette();
    secondary.setColor(QPalette::WindowText, secondaryColor(this));
    m_stateText->setPalette(secondary);
    header->addWidget(name);
    header->addStretch();
    header->addWidget(m_dot);
    header->addSpacing(2);
    header->addWidget(m_stateText);
    // Under the state, where a server recognises: which one, or that it failed.
    auto* top = new QVBoxLayout;
    top->setSpacing(2);
    top->addLayout(header);
    m_recognitionNote = new QLabel;
    m_recognitionNote->setObjectName(QStringLiteral("recognitionNote"));
    m_recognitionNote->setFont(fontFor(FontRole::caption));
    m_recognitionNote->setPalette(secondary);
    m_recognitionNote->setWordWrap(true);
    m_recognitionNote->setTextFormat(Qt::PlainText);
    top->addWidget(m_recognitionNote);
    layout->addLayout(top);

    // 2. Accessibility warning.
    m_warning = new QWidget;
    m_warning->setObjectName(QStringLiteral("accessibilityWarning"));
    auto* warning = new QHBoxLayout(m_warning);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(4);
    auto* warningIcon = new QLabel;
    const int iconSide = QFontMetrics(fontFor(FontRole::caption)).height();
    warningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSide, iconSide));
    auto* warningText = new QLabel(QStringLiteral("Bedienungshilfen nicht aktiviert"));
    warningText->setFont(fontFor(FontRole::caption));
    QPalette orange = warningText->palette();
    orange.setColor(QPalette::WindowText, kOrange);
    warningText->setPalette(orange);
    auto* fix = smallButton(QStringLiteral("Beheben"));
    fix->setObjectName(QStringLiteral("fixButton"));
    fix->setFont(fontFor(FontRole::caption));
    connect(fix, &QPushButton::clicked, this, [this] {
        hide();
        m_model.fixAccessibility();
    });
    warning->addWidget(warningIcon);
    warning->addWidget(warningText);
    warning->addStretch();
    warning->addWidget(fix);
    layout->addWidget(m_warning);

    // 3. Last dictation.
    m_transcription = new QWidget;
    m_transcription->setObjectName(QStringLiteral("lastTranscription"));
    auto* transcription = new QVBoxLayout(m_transcription);
    transcription->setContentsMargins(0, 0, 0, 0);
    transcription->setSpacing(8);
    transcription->addWidget(divider());
    m_transcriptionText = new QLabel;
    m_transcriptionText->setObjectName(QStringLiteral("transcriptionText"));
    m_transcriptionText->setFont(fontFor(FontRole::body));
    m_transcriptionText->setWordWrap(true);
    m_transcriptionText->setTextFormat(Qt::PlainText);
    m_transcriptionText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_transcriptionText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    transcription->addWidget(m_transcriptionText);
    auto* textButtons = new QHBoxLayout;
    textButtons->setSpacing(8);
    auto* correct = smallButton(QStringLiteral("Korrigieren"));
    correct->setObjectName(QStringLiteral("correctButton"));
    connect(correct, &QPushButton::clicked, this, [this] {
        hide();
        m_model.correct();
    });
    auto* copy = smallButton(QStringLiteral("Kopieren"));
    copy->setObjectName(QStringLiteral("copyButton"));
    connect(copy, &QPushButton::clicked, &m_model, &MenuBarModel::copyLastTranscription);
    textButtons->addWidget(correct);
    textButtons->addWidget(copy);
    textButtons->addStretch();
    transcription->addLayout(textButtons);
    layout->addWidget(m_transcription);

    // 4. and 5. The windows.
    layout->addWidget(divider());
    auto* windows = new QHBoxLayout;
    windows->setSpacing(6);
    m_settings = entry(QStringLiteral("Einstellungen…"), QStringLiteral("preferences-system"),
                       [this] { m_model.openSettings(); });
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    auto* help = entry(QStringLiteral("Hilfe"), QStringLiteral("help-browser"), [this] { m_model.openHelp(); });
    help->setObjectName(QStringLiteral("helpButton"));
    auto* about = entry(QStringLiteral("Info"), QStringLiteral("help-about"), [this] { m_model.openAbout(); });
    about->setObjectName(QStringLiteral("aboutButton"));
    windows->addWidget(m_settings);
    windows->addWidget(help);
    windows->addWidget(about);
    layout->addLayout(windows);

    // The history: every past dictation, and the last one again.
    m_history
        = entry(QStringLiteral("Verlauf…"), QStringLiteral("document-open-recent"), [this] { m_model.openHistory(); });
    m_history->setObjectName(QStringLiteral("historyButton"));
    m_pasteLast = entry(QStringLiteral("Letztes Diktat einfügen"), QStringLiteral("edit-paste"),
                        [this] { m_model.pasteLast(); });
    m_pasteLast->setObjectName(QStringLiteral("pasteLastButton"));
    auto* history = new QHBoxLayout;
    history->setSpacing(6);
    history->addWidget(m_history);
    history->addWidget(m_pasteLast);
    history->addStretch();
    layout->addLayout(history);

    // 6. and 7. Updates and quitting.
    m_updates = entry(QStringLiteral("Auf Updates prüfen…"), QStringLiteral("view-refresh"),
                      [this] { m_model.checkForUpdates(); });
    m_updates->setObjectName(QStringLiteral("updatesButton"));
    m_updates->setFlat(true);
    m_updates->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 4px;"));
    m_updates->setFont(fontFor(FontRole::caption));
    layout->addWidget(m_updates, 0, Qt::AlignLeft);
    auto* quit = entry(QStringLiteral("Beenden"), QString(), [this] { m_model.quit(); });
    quit->setObjectName(QStringLiteral("quitButton"));
    quit->setFlat(true);
    quit->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 4px;"));
    quit->setToolTip(QStringLiteral("Strg+Q"));
    layout->addWidget(quit, 0, Qt::AlignLeft);

    connect(&m_model, &MenuBarModel::changed, this, &MenuBarView::refreshRows);
    refreshRows();
}

QPushButton* MenuBarView::entry(const QString& text, const QString& iconName, std::function<void()> action)
{
    QPushButton* button = smallButton(text);
    if (!iconName.isEmpty())
        button->setIcon(QIcon::fromTheme(iconName));
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        hide();
        action();
    });
    return button;
}

void MenuBarView::refreshRows()
{
    m_dot->setPixmap(dotPixmap(m_model.stateDotColor()));
    m_stateText->setText(m_model.stateText());
    m_recognitionNote->setText(m_model.recognitionNote());
    m_recognitionNote->setVisible(m_model.showsRecognitionNote());
    m_warning->setVisible(m_model.showsAccessibilityWarning());
    m_transcription->setVisible(m_model.showsLastTranscription());
    const int textWidth = panelWidth - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    m_transcriptionText->setText(
        cutToLines(m_model.lastTranscription(), m_transcriptionText->font(), textWidth, maximumTextLines));
    m_settings->setEnabled(m_model.canOpenSettings());
    m_settings->setToolTip(m_model.settingsToolTip());
    m_updates->setEnabled(m_model.canCheckForUpdates());
    m_history->setVisible(m_model.canOpenHistory());
    m_pasteLast->setVisible(m_model.canPasteLast());
    setFixedHeight(heightForWidth(panelWidth) > 0 ? heightForWidth(panelWidth) : sizeHint().height());
}

void MenuBarView::popup(const QRect& trayGeometry) { openAt(trayGeometry, kPopupFlags); }

void MenuBarView::present() { openAt(QRect(), kWindowFlags); }

void MenuBarView::openAt(const QRect& trayGeometry, Qt::WindowFlags flags)
{
    if (windowType() != (flags & Qt::WindowType_Mask)) {
        hide();
        setWindowFlags(flags);
    }
    m_model.refresh();
    const QPoint pointer = QCursor::pos();
    QScreen* screen = trayGeometry.isValid() ? QGuiApplication::screenAt(trayGeometry.center())
                                             : QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    move(placement(trayGeometry, pointer, size(), screen->availableGeometry()));
    show();
    raise();
    activateWindow();
}

QPoint MenuBarView::placement(const QRect& trayGeometry, const QPoint& pointer, const QSize& size,
                              const QRect& available)
{
    QPoint at;
    if (trayGeometry.isValid() && !trayGeometry.isEmpty()) {
        const bool iconInUpperHalf = trayGeometry.center().y() < available.center().y();
        at.setX(trayGeometry.center().x() - size.width() / 2);
        at.setY(iconInUpperHalf ? trayGeometry.bottom() + 1 : trayGeometry.top() - size.height());
    } else {
        at = pointer + QPoint(-size.width() / 2, 4);
    }
    at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height())));
    return at;
}

QString MenuBarView::cutToLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int cutAt = -1;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1 && cutAt < 0) {
            cutAt = line.textStart();
            lines << QString();
            continue;
        }
        if (lines.size() >= maxLines) {
            lines << QString();
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.size() <= maxLines)
        return text;
    // Explicit line breaks, so the label shows exactly these lines; the last
    // one ends in an ellipsis.
    QString rest = flat.mid(cutAt);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    QString last = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    if (!last.endsWith(QChar(0x2026)))
        last += QChar(0x2026);
    lines = lines.mid(0, maxLines - 1);
    lines << last;
    return lines.join(QLatin1Char('\n'));
}

void MenuBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit panelShown();
}

void MenuBarView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // The popup grabs the keyboard, so its keys arrive here rather than
    // through the shortcut map.
    if (event->key() == Qt::Key_Q && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        hide();
        m_model.quit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A popup closes itself on a click elsewhere; the window closes when
    // another window takes the focus.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()
        && windowType() != Qt::Popup)
        hide();
}
