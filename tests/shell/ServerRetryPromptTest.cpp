#include "shell/ServerRetryPrompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

namespace {

const QString kProblem = QStringLiteral("Der Server meldet einen Fehler (HTTP 503).");

// The question's window, once the main thread has shown it.
QMessageBox* shownQuestion()
{
    QMessageBox* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == QStringLiteral("serverRetryPrompt") && widget->isVisible())
                    found = qobject_cast<QMessageBox*>(widget);
            }
            return found != nullptr;
        },
        10000);
    return found;
}

TEST(ServerRetryPrompt, TheRecordingWaitsForTheUsersAnswer)
{
    for (const auto& [button, retry] : {std::pair{"Erneut versuchen", true}, std::pair{"Verwerfen", false}}) {
        SCOPED_TRACE(button);
        ServerRetryPrompt prompt;
        std::future<bool> asked = std::async(std::launch::async, [&prompt] { return prompt.ask(kProblem); });
        QMessageBox* box = shownQuestion();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), ServerRetryPrompt::questionText(kProblem));
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        EXPECT_EQ(asked.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == QString::fromUtf8(button))
                candidate->click();
        }
        EXPECT_EQ(asked.get(), retry);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(ServerRetryPrompt, QuitAnswersNoSoThatNoThreadWaitsForever)
{
    ServerRetryPrompt prompt;
    std::future<bool> asked = std::async(std::launch::async, [&prompt] { return prompt.ask(kProblem); });
    QMessageBox* box = shownQuestion();
    ASSERT_NE(box, nullptr);
    prompt.close();
    EXPECT_FALSE(asked.get());
    // A later question is not shown at all.
    EXPECT_FALSE(prompt.ask(kProblem));
    // The answer given late changes nothing.
    box->buttons().front()->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
