#include "AtspiCaretLocator.h"

#include "AtspiSession.h"

#include <QMetaObject>

#include <limits>

std::optional<QRect> AtspiCaretLocator::screenRect(qint64 x, qint64 y, qint64 width, qint64 height)
{
    constexpr qint64 lowest = std::numeric_limits<int>::min();
    constexpr qint64 highest = std::numeric_limits<int>::max();
    const auto fits
        = [](qint64 origin, qint64 length) { return length >= 0 && origin > lowest && origin + length <= highest; };
    if (!fits(x, width) || !fits(y, height))
        return std::nullopt;
    return QRect(int(x), int(y), int(width), int(height));
}

AtspiCaretLocator::AtspiCaretLocator()
    // Deleted on its own thread even when the session's thread drops the
    // last reference.
    : m_receiver(new QObject, [](QObject* receiver) { receiver->deleteLater(); })
{
    AtspiSession::instance();
}

AtspiCaretLocator::~AtspiCaretLocator() = default;

void AtspiCaretLocator::requestCaret(Answer answer)
{
    std::weak_ptr<QObject> receiver = m_receiver;
    AtspiSession::instance().requestCaret([receiver, answer = std::move(answer)](std::optional<QRect> caret) mutable {
        // A locator that is gone gets no answer.
        if (const std::shared_ptr<QObject> alive = receiver.lock()) {
            QMetaObject::invokeMethod(
                alive.get(), [answer = std::move(answer), caret] { answer(caret); }, Qt::QueuedConnection);
        }
    });
}
