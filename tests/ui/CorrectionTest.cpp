#include "CoordinatorHarness.h"
#include "learning/CorrectionDetector.h"
#include "ui/correction/CorrectionDraft.h"
#include "ui/correction/CorrectionView.h"
#include "ui/correction/CorrectionWindowController.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CorrectionPopup : public ::testing::Test, protected CoordinatorHarness {
protected:
    CorrectionPopup()
        : controller(appState->correctionDetector())
    {
    }

    QList<Correction> learned() const { return appState->correctionStore()->allCorrections().value_or(QList<Correction>()); }
    QList<QWidget*> openPopups() const
    {
        QList<QWidget*> popups;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("correctionWindow") && widget->isVisible())
                popups << widget;
        return popups;
    }
    QPlainTextEdit& editor() const { return controller.view()->editor(); }
    // Keys go to the window in front, as the user's would.
    void showActive(const QString& text)
    {
        controller.show(text);
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    }
    QPushButton& send() const { return controller.view()->sendButton(); }

    CorrectionWindowController controller;
};

TEST_F(CorrectionPopup, WindowIsTheFloatingKorrekturOfItsSize)
{
    controller.show(QStringLiteral("Ich nutze kubernetis"));
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korrektur"));
    EXPECT_EQ(window->size(), QSize(560, 360));
    EXPECT_EQ(window->minimumSize(), QSize(420, 260));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    auto* original = window->findChild<QPlainTextEdit*>(QStringLiteral("originalText"));
    EXPECT_TRUE(original->isReadOnly());
    EXPECT_EQ(original->toPlainText(), QStringLiteral("Ich nutze kubernetis"));
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("Ich nutze kubernetis"));
}

struct SendCase {
    const char* name;
    const char* original;
    const char* edited;
    bool enabled;
};

class SendButton : public CorrectionPopup, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendButton, IsEnabledOnlyForAChangedNonEmptyText)
{
    controller.show(QString::fromUtf8(GetParam().original));
    EXPECT_FALSE(send().isEnabled());
    editor().setPlainText(QString::fromUtf8(GetParam().edited));
    EXPECT_EQ(send().isEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Correction, SendButton,
                         ::testing::Values(SendCase{"unchanged", "Ich nutze kubernetis", "Ich nutze kubernetis", false},
                                           SendCase{"oneCharacter", "Ich nutze kubernetis", "Ich nutze Kubernetis", true},
                                           SendCase{"emptied", "Ich nutze kubernetis", "", false},
                                           SendCase{"emptyOriginalTyped", "", "Hallo", true},
                                           SendCase{"emptyOriginalUntouched", "", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CorrectionPopup, EscapeClosesWithoutLearning)
{
    showActive(QStringLiteral("Ich nutze kubernetis"));
    editor().setPlainText(QStringLiteral("Ich nutze Kubernetes"));
    QTest::keyClick(&editor(), Qt::Key_Escape);
    drain();
    EXPECT_TRUE(openPopups().isEmpty());
    EXPECT_TRUE(learned().isEmpty());
}

TEST_F(CorrectionPopup, StrgReturnStoresTheWholeSentencePairOnce)
{
    showActive(QStringLiteral("Ich nutze kubernetis"));
    editor().setPlainText(QStringLiteral("Ich nutze Kubernetes"));
    QTest::keyClick(&editor(), Qt::Key_Return, Qt::ControlModifier);
    drain();
    EXPECT_TRUE(openPopups().isEmpty());
    const QList<Correction> corrections = learned();
    ASSERT_EQ(corrections.size(), 1);
    EXPECT_EQ(corrections.front().wrongText, QStringLiteral("Ich nutze kubernetis"));
    EXPECT_EQ(corrections.front().correctText, QStringLiteral("Ich nutze Kubernetes"));
    EXPECT_EQ(corrections.front().frequency, 1);
}

TEST_F(CorrectionPopup, StrgReturnOnAnUnchangedTextDoesNothing)
{
    showActive(QStringLiteral("Ich nutze kubernetis"));
    QTest::keyClick(&editor(), Qt::Key_Return, Qt::ControlModifier);
    drain();
    EXPECT_EQ(openPopups().size(), 1);
    EXPECT_TRUE(learned().isEmpty());
}

TEST_F(CorrectionPopup, SecondCorrectReplacesTheFirstPopup)
{
    controller.show(QStringLiteral("erster Text"));
    controller.show(QStringLiteral("zweiter Text"));
    drain();
    const QList<QWidget*> popups = openPopups();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups.front()->findChild<QPlainTextEdit*>(QStringLiteral("originalText"))->toPlainText(),
              QStringLiteral("zweiter Text"));
}

} // namespace
