#include "CorrectionsTab.h"

#include "CorrectionsTabModel.h"
#include "FormText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget* emptyState(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* symbol = new QLabel(page);
    symbol->setPixmap(QIcon(QStringLiteral(":/icons/brain.svg")).pixmap(32, 32));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    auto* title = new QLabel(QStringLiteral("Noch keine Korrekturen gelernt."), page);
    title->setAlignment(Qt::AlignCenter);
    title->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(title);
    auto* hint = FormText::caption(QStringLiteral("Nutze den \"Korrigieren\"-Button in der Systemleiste nach dem "
                                                  "Diktieren, oder Talvinko erkennt Korrekturen automatisch über die "
                                                  "Zwischenablage."),
                                   page);
    hint->setAlignment(Qt::AlignCenter);
    hint->setMaximumWidth(300);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

CorrectionsTab::CorrectionsTab(CorrectionsTabModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(FormText::headline(QStringLiteral("Gelernte Korrekturen"), this));
    header->addStretch(1);
    m_count = FormText::caption(QString(), this);
    m_count->setWordWrap(false);
    header->addWidget(m_count);
    layout->addLayout(header);

    m_content = new QStackedWidget(this);
    m_content->addWidget(emptyState(m_content));
    m_list = new QListWidget(m_content);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_content->addWidget(m_list);
    layout->addWidget(m_content, 1);

    auto* buttons = new QHBoxLayout;
    auto* reload = new QPushButton(QStringLiteral("Aktualisieren"), this);
    auto* deleteAll = new QPushButton(QStringLiteral("Alle löschen"), this);
    QPalette red = deleteAll->palette();
    red.setColor(QPalette::ButtonText, QColor(0xff, 0x3b, 0x30));
    deleteAll->setPalette(red);
    buttons->addWidget(reload);
    buttons->addWidget(deleteAll);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(reload, &QPushButton::clicked, &m_model, &CorrectionsTabModel::load);
    connect(deleteAll, &QPushButton::clicked, this, &CorrectionsTab::confirmDeleteAll);
    connect(&m_model, &CorrectionsTabModel::changed, this, &CorrectionsTab::sync);
    sync();
}

void CorrectionsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.load();
}

void CorrectionsTab::confirmDeleteAll()
{
    if (m_model.isEmpty())
        return;
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Alle löschen"), CorrectionsTabModel::deleteAllConfirmation(),
                              QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        m_model.removeAll();
}

void CorrectionsTab::sync()
{
    m_count->setText(m_model.countText());
    m_content->setCurrentIndex(m_model.isEmpty() ? 0 : 1);
    m_list->clear();
    const auto rows = m_model.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        auto* item = new QListWidgetItem(m_list);
        auto* widget = new QWidget(m_list);
        auto* rowLayout = new QHBoxLayout(widget);
        rowLayout->setContentsMargins(6, 3, 6, 3);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* pair = new QLabel(widget);
        pair->setTextFormat(Qt::RichText);
        pair->setText(QStringLiteral("<s style=\"color:#ff3b30\">%1</s> <span style=\"color:gray\">→</span> "
                                     "<span style=\"color:#34c759\">%2</span>")
                          .arg(row.wrongText.toHtmlEscaped(), row.correctText.toHtmlEscaped()));
        texts->addWidget(pair);
        auto* details = FormText::caption(row.usage + QStringLiteral("   ") + row.confidence, widget);
        details->setWordWrap(false);
        texts->addWidget(details);
        rowLayout->addLayout(texts, 1);
        if (row.appliedAutomatically) {
            auto* mark = new QLabel(QStringLiteral("✔"), widget);
            mark->setObjectName(QStringLiteral("automaticMark"));
            mark->setStyleSheet(QStringLiteral("color: #34c759;"));
            mark->setToolTip(QStringLiteral("Wird automatisch angewendet"));
            rowLayout->addWidget(mark);
        }
        auto* remove = new QToolButton(widget);
        remove->setIcon(QIcon::fromTheme(QStringLiteral("user-trash"), style()->standardIcon(QStyle::SP_TrashIcon)));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Korrektur löschen"));
        // Queued: the list is rebuilt and this button deleted by the removal.
        connect(remove, &QToolButton::clicked, this, [this, i] { m_model.remove(i); }, Qt::QueuedConnection);
        rowLayout->addWidget(remove);
        item->setSizeHint(widget->sizeHint());
        m_list->setItemWidget(item, widget);
    }
}
