#include "ServerRetryPrompt.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

QString ServerRetryPrompt::questionText(const QString& problem)
{
    return QStringLiteral("Der Server hat die Aufnahme nicht erkannt: %1\n\nDie Aufnahme ist noch da. "
                          "Soll Talvinko sie noch einmal schicken?")
        .arg(problem);
}

bool ServerRetryPrompt::ask(const QString& problem)
{
    auto pending = std::make_shared<Pending>();
    std::future<bool> decided = pending->answer.get_future();
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_open.push_back(pending);
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [pending, problem] {
        if (pending->isAnswered())
            return;
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Talvinko"), questionText(problem));
        box->setObjectName(QStringLiteral("serverRetryPrompt"));
        QPushButton* retry = box->addButton(QStringLiteral("Erneut versuchen"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Verwerfen"), QMessageBox::RejectRole);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        QObject::connect(box, &QMessageBox::finished, box,
                         [pending, box, retry] { pending->give(box->clickedButton() == retry); });
        box->show();
    });
    const bool retry = decided.get();
    const std::lock_guard lock(m_mutex);
    std::erase(m_open, pending);
    return retry;
}

void ServerRetryPrompt::close()
{
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    for (const std::shared_ptr<Pending>& pending : m_open)
        pending->give(false);
}

void ServerRetryPrompt::Pending::give(bool retry)
{
    const std::lock_guard lock(mutex);
    if (answered)
        return;
    answered = true;
    answer.set_value(retry);
}

bool ServerRetryPrompt::Pending::isAnswered()
{
    const std::lock_guard lock(mutex);
    return answered;
}
