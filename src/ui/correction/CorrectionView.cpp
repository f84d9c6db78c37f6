#include "CorrectionView.h"

#include "CorrectionDraft.h"
#include "ui/common/FontRole.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QLabel* caption(const QString& text, const QWidget* context)
{
    auto* label = new QLabel(text);
    label->setFont(fontFor(FontRole::caption));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, context->palette().color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

} // namespace

CorrectionView::CorrectionView(CorrectionDraft& draft, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_draft(draft)
    , m_onDismiss(std::move(onDismiss))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(16, 16, 16, 16);

    layout->addWidget(caption(QStringLiteral("Original:"), this));
    auto* original = new QPlainTextEdit(m_draft.original());
    original->setObjectName(QStringLiteral("originalText"));
    original->setReadOnly(true);
    original->setFont(fontFor(FontRole::body));
    original->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    original->setMinimumHeight(60);
    original->setMaximumHeight(120);
    original->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette faded = original->palette();
    QColor base = faded.color(QPalette::Base);
    base.setAlphaF(0.5);
    faded.setColor(QPalette::Base, base);
    original->setPalette(faded);
    layout->addWidget(original);

    layout->addWidget(caption(QStringLiteral("Korrektur:"), this));
    m_editor = new QPlainTextEdit(m_draft.editedText());
    m_editor->setObjectName(QStringLiteral("correctionEditor"));
    m_editor->setFont(fontFor(FontRole::body));
    m_editor->setMinimumHeight(120);
    m_editor->setTabChangesFocus(true);
    layout->addWidget(m_editor, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    m_send = new QPushButton(QStringLiteral("Senden"));
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setDefault(true);
    m_send->setToolTip(QStringLiteral("Strg+Return"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    layout->addLayout(buttons);

    auto dismiss = [this] {
        if (m_onDismiss)
            m_onDismiss();
    };
    auto send = [this, dismiss] {
        if (m_draft.send())
            dismiss();
    };
    connect(m_cancel, &QPushButton::clicked, this, dismiss);
    connect(m_send, &QPushButton::clicked, this, send);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, dismiss);
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, send);
    }

    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_draft.setEditedText(m_editor->toPlainText()); });
    connect(&m_draft, &CorrectionDraft::canSendChanged, m_send, &QPushButton::setEnabled);
    m_send->setEnabled(m_draft.canSend());
    m_editor->moveCursor(QTextCursor::End);
}
