#include "LoopbackHttpServer.h"
#include "SettingsFixture.h"
#include "TempHome.h"
#include "fakes/FakeLoginItem.h"
#include "recognition/SpeechEngine.h"
#include "ui/common/ModelSelection.h"
#include "ui/settings/SettingsController.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(engine->ensureModelsDirectory().has_value());
        fixture.settings.setWhisperModel(WhisperModel::tiny);
    }

    TempHome home;
    SettingsFixture fixture;
    std::shared_ptr<SpeechEngine> engine = std::make_shared<SpeechEngine>();
    FakeLoginItem loginItem;
    SettingsController controller{*fixture.appState, engine, loginItem, fixture.microphone, fixture.timers};
};

TEST_F(SettingsWindowTest, OneWindowWithSevenTabsInOrder)
{
    EXPECT_EQ(controller.view(), nullptr);
    controller.show();
    SettingsView* view = controller.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Einstellungen"));
    QStringList labels;
    for (int i = 0; i < view->tabs()->count(); ++i) {
        labels.append(view->tabs()->tabText(i));
        EXPECT_FALSE(view->tabs()->tabIcon(i).isNull()) << i;
    }
    EXPECT_EQ(labels, QStringList({"Allgemein", "Hotkey", "Modell", "Vokabular", "Korrekturen", "Kalibrierung",
                                   "Texteingabe"}));
    EXPECT_EQ(view->currentTab(), SettingsTab::general);

    // Opening again brings the same window forward on the asked tab.
    controller.show(SettingsTab::model);
    EXPECT_EQ(controller.view(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->currentTab(), SettingsTab::model);
    view->close();
    controller.show(SettingsTab::corrections);
    EXPECT_EQ(controller.view(), view);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(SettingsWindowTest, OpensCentredAndClosesWithEscape)
{
    controller.show();
    SettingsView* view = controller.view();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Within the half pixels of the two centres.
    EXPECT_NEAR(view->frameGeometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(view->frameGeometry().center().y(), screen.center().y(), 2);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(SettingsWindowTest, EveryTabFitsAndTheWindowIsAtLeast560By400)
{
    controller.show();
    SettingsView* view = controller.view();
    EXPECT_GE(view->width(), 560);
    EXPECT_GE(view->height(), 400);
    EXPECT_LE(view->tabs()->tabBar()->sizeHint().width(), view->tabs()->width());
    for (int i = 0; i < view->tabs()->count(); ++i) {
        view->tabs()->setCurrentIndex(i);
        QApplication::processEvents();
        QWidget* page = view->tabs()->widget(i);
        const QSize needed = page->layout()->totalMinimumSize();
        EXPECT_LE(needed.width(), page->width()) << qPrintable(view->tabs()->tabText(i));
        EXPECT_LE(needed.height(), page->height()) << qPrintable(view->tabs()->tabText(i));
        for (auto* label : page->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(page) || label->wordWrap() || label->text().isEmpty())
                continue;
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << qPrintable(label->text());
        }
    }
}

TEST_F(SettingsWindowTest, TheAlertsActionOpensTheModelTab)
{
    bool opened = false;
    fixture.appState->setOpenSettingsAction([&] {
        controller.show(SettingsTab::model);
        opened = true;
    });
    fixture.alert.openSettings = true;
    fixture.appState->showNoModelAlert();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 2000));
    EXPECT_EQ(controller.view()->currentTab(), SettingsTab::model);
}

TEST_F(SettingsWindowTest, TheRecalibrationButtonRunsTheShellsAction)
{
    int runs = 0;
    controller.setRecalibrateAction([&] { ++runs; });
    controller.show(SettingsTab::calibration);
    for (auto* button : controller.view()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Kalibrierung erneut durchführen..."))
            button->click();
    }
    EXPECT_EQ(runs, 1);
}

TEST_F(SettingsWindowTest, TheModelTabShowsTheMeasuredWaitsAndTheRecommendation)
{
    controller.show(SettingsTab::model);
    SettingsView* view = controller.view();
    QStringList buttons;
    for (auto* button : view->findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Geschwindigkeit messen"))) << qPrintable(buttons.join(QLatin1Char('|')));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Modelldatei wählen…")));

    // The recommended row far down the list.
    controller.modelSelection().setExpectedSeconds(
        {{WhisperModel::tiny, 0.5}, {WhisperModel::largeTurboQ5_0, 1.36}});
    QApplication::processEvents();
    QStringList texts;
    for (auto* label : view->findChildren<QLabel*>()) {
        if (label->isVisibleTo(view))
            texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("≈ 1,4 s"))) << qPrintable(texts.join(QLatin1Char('|')));
    EXPECT_TRUE(texts.contains(QStringLiteral("≈ 0,5 s")));
    EXPECT_EQ(texts.count(QStringLiteral("Empfohlen für diesen Computer")), 1);
    // Said in one line above the list, and its row scrolled into view.
    auto* summary = view->findChild<QLabel*>(QStringLiteral("recommendation"));
    EXPECT_EQ(summary->text(), QStringLiteral("Empfohlen für diesen Computer: ")
                                   + ModelSelection::title(WhisperModel::largeTurboQ5_0, false)
                                   + QStringLiteral(" – etwa 1,4 s Warten nach 5 s Sprechen"));
    QWidget* row = view->findChild<QLabel*>(QStringLiteral("recommended"))->parentWidget();
    auto* scroll = qobject_cast<QScrollArea*>(row->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    const QRect inView(row->mapTo(scroll->viewport(), QPoint()), row->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inView));
}

TEST_F(SettingsWindowTest, TheModelTabDisablesEveryRowDuringADownloadAndShowsItsError)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response response;
    response.body = QByteArray(4 * ModelDownloader::pieceSize, 'x');
    response.ending = LoopbackHttpServer::Ending::stallHalfway;
    server.setResponse(response);
    controller.modelSelection().downloader().setRepository(server.url());
    QStringList statuses;
    QObject::connect(&controller, &SettingsController::downloadStatusChanged,
                     [&](const QString& status) { statuses.append(status); });

    controller.show(SettingsTab::model);
    SettingsView* view = controller.view();
    view->findChild<QRadioButton*>(QStringLiteral("ggml-medium.bin"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.modelSelection().downloader().bytesReceived() > 0; }, 5000));
    QApplication::processEvents();
    const auto choices = view->findChildren<QRadioButton*>();
    EXPECT_EQ(choices.size(), static_cast<qsizetype>(WhisperModels::allCases().size()));
    for (auto* choice : choices)
        EXPECT_FALSE(choice->isEnabled()) << qPrintable(choice->text());
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_TRUE(statuses.back().startsWith(QStringLiteral("Medium (1,5 GB): 0,1 / 0,3 MB"))) << qPrintable(statuses.back());

    // The window closes; the download goes on until it is cancelled.
    view->close();
    EXPECT_TRUE(controller.modelSelection().isDownloading());
    QPushButton* cancel = nullptr;
    for (auto* button : view->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Abbrechen"))
            cancel = button;
    }
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    QApplication::processEvents();
    for (auto* choice : view->findChildren<QRadioButton*>())
        EXPECT_TRUE(choice->isEnabled());

    response.status = 404;
    response.reason = "Not Found";
    response.ending = LoopbackHttpServer::Ending::complete;
    server.setResponse(response);
    view->findChild<QRadioButton*>(QStringLiteral("ggml-medium.bin"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.modelSelection().loadError().has_value(); }, 5000));
    bool errorShown = false;
    for (auto* label : view->findChildren<QLabel*>())
        errorShown = errorShown || (label->text().contains(QStringLiteral("HTTP-Status 404")) && label->isVisibleTo(view));
    EXPECT_TRUE(errorShown);
    EXPECT_TRUE(statuses.back().startsWith(QStringLiteral("Modell-Download fehlgeschlagen"))) << qPrintable(statuses.back());
}

} // namespace
