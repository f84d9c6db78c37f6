#include "SwayCaretLocator.h"

#include "SwayWorkspace.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

SwayCaretLocator::SwayCaretLocator(CaretLocator& windowCaret, SwayIpc ipc, QObject* parent)
    : QObject(parent)
    , m_windowCaret(windowCaret)
    , m_ipc(std::move(ipc))
{
}

void SwayCaretLocator::requestCaret(Answer answer)
{
    QPointer<SwayCaretLocator> self(this);
    m_windowCaret.requestCaret([self, answer = std::move(answer)](std::optional<QRect> caret) {
        if (!self)
            return;
        if (!caret) {
            answer(std::nullopt);
            return;
        }
        QThreadPool::globalInstance()->start([self, ipc = self->m_ipc, inWindow = *caret, answer] {
            const std::optional<QJsonDocument> tree = ipc.request(SwayIpc::Message::getTree);
            const std::optional<QRect> window
                = tree && tree->isObject() ? SwayWorkspace::focusedWindowContent(tree->object()) : std::nullopt;
            const std::optional<QRect> onDesktop
                = window ? std::optional<QRect>(inWindow.translated(window->topLeft())) : std::nullopt;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, answer, onDesktop] {
                    if (self)
                        answer(onDesktop);
                },
                Qt::QueuedConnection);
        });
    });
}
