#include "CoordinatorHarness.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakePermissionProbe.h"
#include "ui/menu/MenuBarModel.h"
#include "ui/menu/MenuBarView.h"
#include "ui/menu/NoTrayNotice.h"
#include "ui/menu/TrayIcon.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString longText = QStringLiteral(
    "Heute besprechen wir die Architektur des neuen Dienstes, der die Bestellungen aus dem Webshop annimmt, "
    "prüft und an das Lager weitergibt. Danach klären wir, wer die Tests für die Schnittstelle schreibt, wie "
    "wir die Daten migrieren und wann wir das Ganze in Kubernetes ausrollen. Zum Schluss sammeln wir offene "
    "Fragen für das nächste Treffen.");

class MenuPanel : public ::testing::Test {
protected:
    MenuPanel()
    {
        permissions.trusted = true;
        model = std::make_unique<MenuBarModel>(pasteboard, permissions);
        model->setActions(MenuBarModel::Actions{
            .correct = [this](const QString& text) { corrected << text; },
            .openSettings = {},
            .openHelp = [this] { ++helpOpened; },
            .openAbout = [this] { ++aboutOpened; },
            .openHistory = {},
            .pasteLast = {},
            .checkForUpdates = [this] { ++updateChecks; },
            .quit = [this] { ++quits; },
        });
        view = std::make_unique<MenuBarView>(*model);
    }

    template <typename T>
    T* child(const char* name) const
    {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    bool shown(const char* name) const { return child<QWidget>(name)->isVisibleTo(view.get()); }
    void showPanel()
    {
        view->popup(QRect());
        QApplication::processEvents();
    }

    FakePasteboard pasteboard;
    FakePermissionProbe permissions;
    std::unique_ptr<MenuBarModel> model;
    std::unique_ptr<MenuBarView> view;
    QStringList corrected;
    int helpOpened = 0;
    int aboutOpened = 0;
    int updateChecks = 0;
    int quits = 0;
};

struct StateCase {
    const char* name;
    RecordingState state;
    bool modelLoading;
    const char* text;
    QRgb dot;
    // The desktop reports no release: a second press ends the recording.
    bool secondPressEnds = false;
};

class PanelState : public MenuPanel, public ::testing::WithParamInterface<StateCase> {};

TEST_P(PanelState, HeaderShowsDotColourAndText)
{
    model->setRecordingState(GetParam().state);
    model->setModelLoading(GetParam().modelLoading);
    model->setSecondPressEnds(GetParam().secondPressEnds);
    EXPECT_EQ(child<QLabel>("stateText")->text(), QString::fromUtf8(GetParam().text));
    const QImage dot = child<QLabel>("stateDot")->pixmap().toImage();
    EXPECT_EQ(dot.pixelColor(dot.width() / 2, dot.height() / 2).rgb(), GetParam().dot);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, PanelState,
    ::testing::Values(
        StateCase{"idle", RecordingState::idle, false, "Bereit", qRgb(0x34, 0xc7, 0x59)},
        StateCase{"recording", RecordingState::recording, false, "Aufnahme...", qRgb(0xff, 0x3b, 0x30)},
        StateCase{"processing", RecordingState::processing, false, "Verarbeitung...", qRgb(0xff, 0x95, 0x00)},
        StateCase{"idleWhileTheModelLoads", RecordingState::idle, true, "Modell wird geladen…", qRgb(0xff, 0x95, 0x00)},
        StateCase{"recordingWhileTheModelLoads", RecordingState::recording, true, "Aufnahme...",
                  qRgb(0xff, 0x3b, 0x30)},
        StateCase{"waitingForTheModel", RecordingState::processing, true, "Modell wird geladen…",
                  qRgb(0xff, 0x95, 0x00)},
        StateCase{"recordingEndedBySecondPress", RecordingState::recording, false,
                  "Aufnahme... Drücke die Taste noch einmal, um sie zu beenden.", qRgb(0xff, 0x3b, 0x30), true},
        StateCase{"idleWhereSecondPressEnds", RecordingState::idle, false, "Bereit", qRgb(0x34, 0xc7, 0x59), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuPanel, WarningIsTheSecondRowWhileUntrustedAndFixPromptsAndOpensHelp)
{
    showPanel();
    EXPECT_FALSE(shown("accessibilityWarning"));

    permissions.trusted = false;
    showPanel();
    ASSERT_TRUE(shown("accessibilityWarning"));
    EXPECT_EQ(view->layout()->indexOf(child<QWidget>("accessibilityWarning")), 1);

    child<QPushButton>("fixButton")->click();
    EXPECT_EQ(permissions.accessibilityPrompts, 1);
    EXPECT_EQ(permissions.settingsOpened, 1);
    EXPECT_FALSE(view->isVisible());

    // Granted later: gone the next time the panel is built.
    permissions.trusted = true;
    showPanel();
    EXPECT_FALSE(shown("accessibilityWarning"));
}

TEST_F(MenuPanel, RecognitionServerLineUnderTheStateOnlyWhileOneIsUsed)
{
    showPanel();
    EXPECT_FALSE(shown("recognitionNote"));
    model->setRecognitionNote(QStringLiteral("Erkennung auf dem Server gpu-box.lan"));
    ASSERT_TRUE(shown("recognitionNote"));
    EXPECT_EQ(child<QLabel>("recognitionNote")->text(), QStringLiteral("Erkennung auf dem Server gpu-box.lan"));
    model->setRecognitionNote(QStringLiteral("Server nicht erreichbar – lokal erkannt"));
    EXPECT_EQ(child<QLabel>("recognitionNote")->text(), QStringLiteral("Server nicht erreichbar – lokal erkannt"));
    model->setRecognitionNote(QString());
    EXPECT_FALSE(shown("recognitionNote"));
}

TEST_F(MenuPanel, NoTextRowBeforeTheFirstDictationNorAfterAnEmptyOne)
{
    EXPECT_FALSE(shown("lastTranscription"));
    model->setLastTranscription(QStringLiteral("Hallo Welt"));
    EXPECT_TRUE(shown("lastTranscription"));
    EXPECT_EQ(child<QLabel>("transcriptionText")->text(), QStringLiteral("Hallo Welt"));
    model->setLastTranscription(QString());
    EXPECT_FALSE(shown("lastTranscription"));
}

TEST_F(MenuPanel, LongTextIsCutAfterFourLinesButCopiedWholeOverEveryFormat)
{
    model->setLastTranscription(longText);
    const QString shownText = child<QLabel>("transcriptionText")->text();
    EXPECT_EQ(shownText.count(QLatin1Char('\n')), MenuBarView::maximumTextLines - 1);
    EXPECT_TRUE(shownText.endsWith(QChar(0x2026))) << shownText.toStdString();
    EXPECT_TRUE(child<QLabel>("transcriptionText")->textInteractionFlags() & Qt::TextSelectableByMouse);

    pasteboard.setImage();
    child<QPushButton>("copyButton")->click();
    EXPECT_EQ(pasteboard.string(), longText);
    EXPECT_TRUE(pasteboard.data(QStringLiteral("image/png")).isEmpty());
}

TEST_F(MenuPanel, ShortTextIsShownUncut)
{
    EXPECT_EQ(MenuBarView::cutToLines(QStringLiteral("Kurz."), QApplication::font(), 296, 4),
              QStringLiteral("Kurz."));
}

TEST_F(MenuPanel, CorrectHandsTheTextOnAndClosesThePanel)
{
    model->setLastTranscription(QStringLiteral("Ich nutze kubernetis"));
    showPanel();
    child<QPushButton>("correctButton")->click();
    EXPECT_EQ(corrected, QStringList{QStringLiteral("Ich nutze kubernetis")});
    EXPECT_FALSE(view->isVisible());
}

TEST_F(MenuPanel, SettingsEntryIsDisabledWithATooltipUntilTheWindowExists)
{
    auto* settings = child<QPushButton>("settingsButton");
    EXPECT_TRUE(settings->isVisibleTo(view.get()));
    EXPECT_FALSE(settings->isEnabled());
    EXPECT_FALSE(settings->toolTip().isEmpty());

    int opened = 0;
    model->setOpenSettingsAction([&] { ++opened; });
    EXPECT_TRUE(settings->isEnabled());
    settings->click();
    EXPECT_EQ(opened, 1);
}

TEST_F(MenuPanel, UpdateEntryFollowsWhetherACheckCanStart)
{
    auto* updates = child<QPushButton>("updatesButton");
    EXPECT_FALSE(updates->isEnabled());
    model->setCanCheckForUpdates(true);
    EXPECT_TRUE(updates->isEnabled());
    updates->click();
    EXPECT_EQ(updateChecks, 1);
}

TEST_F(MenuPanel, HelpAndInfoOpenTheirWindows)
{
    child<QPushButton>("helpButton")->click();
    child<QPushButton>("aboutButton")->click();
    EXPECT_EQ(helpOpened, 1);
    EXPECT_EQ(aboutOpened, 1);
}

TEST_F(MenuPanel, HistoryEntriesAppearOnceSetAndCloseThePanel)
{
    auto* history = child<QPushButton>("historyButton");
    auto* pasteLast = child<QPushButton>("pasteLastButton");
    EXPECT_FALSE(history->isVisibleTo(view.get()));
    EXPECT_FALSE(pasteLast->isVisibleTo(view.get()));

    int opened = 0;
    int pasted = 0;
    model->setHistoryActions([&] { ++opened; }, [&] { ++pasted; });
    EXPECT_TRUE(history->isVisibleTo(view.get()));
    EXPECT_EQ(pasteLast->text(), QStringLiteral("Letztes Diktat einfügen"));
    view->show();
    pasteLast->click();
    EXPECT_FALSE(view->isVisible());
    history->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(pasted, 1);
}

TEST_F(MenuPanel, EscapeClosesAndStrgQQuits)
{
    showPanel();
    ASSERT_TRUE(view->isVisible());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());

    showPanel();
    ASSERT_EQ(QApplication::activePopupWidget(), view.get());
    QTest::keyClick(view.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuPanel, WithoutAClickThePanelIsAnOrdinaryWindowThatGrabsNothing)
{
    view->present();
    QApplication::processEvents();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowType(), Qt::Window);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    showPanel();
    EXPECT_EQ(view->windowType(), Qt::Popup);
}

TEST_F(MenuPanel, ShownSignalFiresOnEveryOpening)
{
    int shownCount = 0;
    QObject::connect(view.get(), &MenuBarView::panelShown, [&] { ++shownCount; });
    showPanel();
    view->hide();
    showPanel();
    EXPECT_EQ(shownCount, 2);
}

struct PlacementCase {
    const char* name;
    QRect tray;
    QPoint pointer;
    QPoint expected;
};

class PanelPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PanelPlacement, StaysOnScreenBesideTheIconOrAtThePointer)
{
    const QRect screen(0, 0, 1280, 800);
    EXPECT_EQ(MenuBarView::placement(GetParam().tray, GetParam().pointer, QSize(320, 300), screen),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, PanelPlacement,
    ::testing::Values(PlacementCase{"iconTopRight", QRect(1250, 0, 24, 24), {}, QPoint(960, 24)},
                      PlacementCase{"iconTopMiddle", QRect(600, 0, 24, 24), {}, QPoint(451, 24)},
                      PlacementCase{"iconBottomLeft", QRect(4, 776, 24, 24), {}, QPoint(0, 476)},
                      PlacementCase{"noGeometryAtPointer", QRect(), QPoint(640, 100), QPoint(480, 104)},
                      PlacementCase{"noGeometryPointerInCorner", QRect(), QPoint(1279, 799), QPoint(960, 500)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the tray icon ------------------------------------------------------------

class Tray : public ::testing::Test, protected CoordinatorHarness {
protected:
    Tray()
        : model(pasteboard, permissions)
        , tray(*appState, model)
    {
    }
    MenuBarModel model;
    TrayIcon tray;
};

TEST_F(Tray, IconAndTooltipFollowTheState)
{
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Talvinko – Bereit"));
    const qint64 idleIcon = tray.currentIcon().cacheKey();
    pressFn();
    ASSERT_EQ(appState->recordingState(), RecordingState::recording);
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Talvinko – Aufnahme..."));
    EXPECT_NE(tray.currentIcon().cacheKey(), idleIcon);
    appState->resetToIdle();
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Talvinko – Bereit"));
    EXPECT_EQ(tray.currentIcon().cacheKey(), idleIcon);
}

class TrayWhileTheModelLoads : public ::testing::Test, protected CoordinatorHarness {
protected:
    TrayWhileTheModelLoads()
        : CoordinatorHarness(true)
        , model(pasteboard, permissions)
        , tray(*appState, model)
    {
    }
    MenuBarModel model;
    TrayIcon tray;
};

TEST_F(TrayWhileTheModelLoads, TooltipSaysSoOutsideARecordingUntilTheLoadEnds)
{
    ASSERT_TRUE(appState->isModelLoading());
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Talvinko – Modell wird geladen…"));
    pressFn();
    ASSERT_EQ(appState->recordingState(), RecordingState::recording);
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Talvinko – Aufnahme..."));
    appState->resetToIdle();
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Talvinko – Modell wird geladen…"));
    recognizer->releaseLoads();
    ASSERT_TRUE(waitForModel());
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Talvinko – Bereit"));
}

TEST_F(Tray, MissingPictureGivesTheMouthSymbol)
{
    const QImage fallback = TrayIcon::loadIdleIcon(QStringLiteral(":/icons/missing.svg")).pixmap(22, 18).toImage();
    EXPECT_EQ(fallback, QIcon(QStringLiteral(":/icons/mouth.svg")).pixmap(22, 18).toImage());
    EXPECT_NE(TrayIcon::loadIdleIcon(QStringLiteral(":/icons/menubar_icon.svg")).pixmap(22, 18).toImage(),
              fallback);
}

TEST_F(Tray, ContextMenuOffersThePanelsActions)
{
    QStringList texts;
    for (QAction* action : tray.contextMenu().actions())
        if (!action->isSeparator())
            texts << action->text();
    for (const char* expected : {"Einstellungen…", "Hilfe", "Info", "Auf Updates prüfen…", "Beenden"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;

    auto action = [&](const QString& text) {
        for (QAction* a : tray.contextMenu().actions())
            if (a->text() == text)
                return a;
        return static_cast<QAction*>(nullptr);
    };
    EXPECT_FALSE(action(QStringLiteral("Kopieren"))->isVisible());
    model.setLastTranscription(QStringLiteral("Hallo"));
    EXPECT_TRUE(action(QStringLiteral("Kopieren"))->isVisible());
    action(QStringLiteral("Kopieren"))->trigger();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Hallo"));
    EXPECT_EQ(action(QStringLiteral("Beenden"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

// Without a system tray: how to dictate follows the key's mode, also in a
// notice that is already open when the mode becomes known.
TEST(NoTrayNoticeText, SaysHowToDictateInEitherMode)
{
    struct Case {
        bool secondPressEnds;
        QString says;
        QString never;
    };
    for (const Case& c : {Case{false, QStringLiteral("Halte die Diktiertaste gedrückt"), QStringLiteral("noch einmal.")},
                          Case{true, QStringLiteral("drücke sie noch einmal"), QStringLiteral("Halte")}}) {
        SCOPED_TRACE(c.secondPressEnds);
        const QString text = NoTrayNotice::explanation(c.secondPressEnds);
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_FALSE(text.contains(c.never)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("starte Talvinko einfach noch einmal")));
    }
    NoTrayNotice notice;
    notice.show();
    ASSERT_NE(notice.box(), nullptr);
    EXPECT_EQ(notice.box()->informativeText(), NoTrayNotice::explanation(false));
    notice.setSecondPressEnds(true);
    EXPECT_EQ(notice.box()->informativeText(), NoTrayNotice::explanation(true));
}

} // namespace
