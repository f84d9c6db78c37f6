#include "HistoryWindowView.h"

#include "HistoryWindowModel.h"
#include "ui/common/FontRole.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

HistoryWindowView::HistoryWindowView(HistoryWindowModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_model(model)
{
    setObjectName(QStringLiteral("historyWindow"));
    setWindowTitle(QStringLiteral("Verlauf"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto* top = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("historySearch"));
    m_search->setPlaceholderText(QStringLiteral("Suchen"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, &m_model, &HistoryWindowModel::setSearch);
    m_count = new QLabel;
    m_count->setFont(fontFor(FontRole::caption));
    top->addWidget(m_search, 1);
    top->addWidget(m_count);
    layout->addLayout(top);

    m_listOrEmpty = new QStackedWidget;
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setWordWrap(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSpacing(2);
    connect(m_list, &QListWidget::currentRowChanged, &m_model, &HistoryWindowModel::select);
    m_empty = new QLabel;
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setEnabled(false);
    m_listOrEmpty->addWidget(m_list);
    m_listOrEmpty->addWidget(m_empty);
    layout->addWidget(m_listOrEmpty, 3);

    m_delivery = new QLabel;
    m_delivery->setObjectName(QStringLiteral("historyDelivery"));
    m_delivery->setStyleSheet(QStringLiteral("color: #c0392b;"));
    layout->addWidget(m_delivery);
    m_detail = new QPlainTextEdit;
    m_detail->setObjectName(QStringLiteral("historyText"));
    m_detail->setReadOnly(true);
    layout->addWidget(m_detail, 2);
    m_raw = new QCheckBox(QStringLiteral("Erkannten Rohtext zeigen"));
    m_raw->setObjectName(QStringLiteral("historyRaw"));
    connect(m_raw, &QCheckBox::toggled, &m_model, &HistoryWindowModel::setShowsRawText);
    layout->addWidget(m_raw);

    auto* buttons = new QHBoxLayout;
    m_copy = new QPushButton(QStringLiteral("Kopieren"));
    m_copy->setObjectName(QStringLiteral("historyCopy"));
    connect(m_copy, &QPushButton::clicked, &m_model, &HistoryWindowModel::copy);
    m_pasteAgain = new QPushButton(QStringLiteral("Erneut einfügen"));
    m_pasteAgain->setObjectName(QStringLiteral("historyPasteAgain"));
    m_pasteAgain->setToolTip(QStringLiteral("Schließt den Verlauf und fügt den Text in das Fenster vorne ein."));
    connect(m_pasteAgain, &QPushButton::clicked, this, [this] {
        close();
        m_model.pasteAgain();
    });
    m_correct = new QPushButton(QStringLiteral("Korrigieren"));
    m_correct->setObjectName(QStringLiteral("historyCorrect"));
    connect(m_correct, &QPushButton::clicked, &m_model, &HistoryWindowModel::correct);
    m_remove = new QPushButton(QStringLiteral("Löschen"));
    m_remove->setObjectName(QStringLiteral("historyRemove"));
    connect(m_remove, &QPushButton::clicked, &m_model, &HistoryWindowModel::remove);
    m_clearAll = new QPushButton(QStringLiteral("Alles löschen…"));
    m_clearAll->setObjectName(QStringLiteral("historyClearAll"));
    connect(m_clearAll, &QPushButton::clicked, this, &HistoryWindowView::confirmClearAll);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_pasteAgain);
    buttons->addWidget(m_correct);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(m_clearAll);
    layout->addLayout(buttons);

    connect(&m_model, &HistoryWindowModel::changed, this, &HistoryWindowView::refresh);
    refresh();
    resize(QSize(640, 520).expandedTo(minimumSizeHint()));
}

void HistoryWindowView::present()
{
    if (!m_placed) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        m_placed = true;
    }
    m_model.load();
    show();
    raise();
    activateWindow();
}

void HistoryWindowView::refresh()
{
    const QList<HistoryWindowModel::Row> rows = m_model.rows();
    {
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (const HistoryWindowModel::Row& row : rows) {
            QString label = row.time + QStringLiteral(" · ") + row.application + u'\n' + row.summary;
            if (!row.deliveryText.isEmpty())
                label += QStringLiteral("\n⚠ ") + row.deliveryText;
            auto* item = new QListWidgetItem(label, m_list);
            item->setToolTip(row.deliveryText);
        }
        m_list->setCurrentRow(m_model.selected());
    }
    m_count->setText(m_model.countText());
    m_empty->setText(m_model.emptyText());
    m_listOrEmpty->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget*>(m_empty) : m_list);
    const bool selected = m_model.hasSelection();
    const QString delivery = selected ? rows.at(m_model.selected()).deliveryText : QString();
    m_delivery->setText(delivery);
    m_delivery->setVisible(!delivery.isEmpty());
    m_detail->setPlainText(m_model.detailText());
    m_detail->setVisible(selected);
    m_raw->setVisible(selected);
    {
        const QSignalBlocker blocker(m_raw);
        m_raw->setChecked(m_model.showsRawText());
    }
    for (QPushButton* button : {m_copy, m_pasteAgain, m_correct, m_remove})
        button->setEnabled(selected);
    m_clearAll->setEnabled(!rows.isEmpty() || !m_model.search().isEmpty());
}

void HistoryWindowView::confirmClearAll()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Verlauf"), HistoryWindowModel::clearAllConfirmation(),
                    QMessageBox::NoButton, this);
    QPushButton* clear = box.addButton(QStringLiteral("Alles löschen"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == clear)
        m_model.clearAll();
}
