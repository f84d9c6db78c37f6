#include "fakes/FakePasteboard.h"
#include "learning/CorrectionStore.h"
#include "learning/DictationHistory.h"
#include "learning/SqliteDatabase.h"
#include "ui/history/HistoryWindowModel.h"
#include "ui/history/HistoryWindowView.h"

#include "ManualTimerSource.h"
#include "TempHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class HistoryWindow : public ::testing::Test {
protected:
    HistoryWindow()
    {
        m_store = CorrectionStore::open();
        history = std::make_unique<DictationHistory>(SqliteDatabase::open(CorrectionStore::defaultPath()),
                                                     HistoryRetention::sevenDays, timers, [this] { return now(); });
    }

    QDateTime now() const { return start.addMSecs(timers.now().count()); }

    // Three dictations a minute apart: delivered, window closed, recognised
    // differently.
    void fill()
    {
        const qint64 a = history->record(QStringLiteral("Guten Morgen zusammen."),
                                         QStringLiteral("guten morgen zusammen"), QStringLiteral("kate"));
        history->setDelivery(a, DictationDelivery::delivered);
        timers.advance(1min);
        const qint64 b = history->record(QStringLiteral("Bitte an Jana schicken."),
                                         QStringLiteral("bitte an jana schicken"), QStringLiteral("thunderbird"));
        history->setDelivery(b, DictationDelivery::targetGone);
        timers.advance(1min);
        const qint64 c = history->record(QStringLiteral("Wir deployen nach Kubernetes."),
                                         QStringLiteral("wir deployen nach kubernetis"), QStringLiteral("kate"));
        history->setDelivery(c, DictationDelivery::delivered);
    }

    std::unique_ptr<HistoryWindowModel> makeModel()
    {
        return std::make_unique<HistoryWindowModel>(
            *history, pasteboard,
            HistoryWindowModel::Actions{.pasteAgain = [this](const QString& text) { pastedAgain << text; },
                                        .correct = [this](const QString& text) { corrected << text; }},
            [this] { return now(); });
    }

    TempHome home;
    std::unique_ptr<CorrectionStore> m_store;
    ManualTimerSource timers;
    QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::LocalTime);
    std::unique_ptr<DictationHistory> history;
    FakePasteboard pasteboard;
    QStringList pastedAgain;
    QStringList corrected;
};

TEST_F(HistoryWindow, RowsAreNewestFirstWithTimeProgramAndWhatWentWrong)
{
    fill();
    auto model = makeModel();
    const QList<HistoryWindowModel::Row> rows = model->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(model->countText(), QStringLiteral("3 Diktate"));
    EXPECT_EQ(rows[0].summary, QStringLiteral("Wir deployen nach Kubernetes."));
    EXPECT_EQ(rows[0].time, QStringLiteral("Heute, 09:32"));
    EXPECT_EQ(rows[0].application, QStringLiteral("kate"));
    EXPECT_TRUE(rows[0].deliveryText.isEmpty());
    EXPECT_EQ(rows[1].deliveryText, QStringLiteral("Nicht zugestellt – das Fenster war geschlossen"));
    // The newest is chosen; its text or its recognition is shown.
    EXPECT_EQ(model->selected(), 0);
    EXPECT_EQ(model->detailText(), QStringLiteral("Wir deployen nach Kubernetes."));
    model->setShowsRawText(true);
    EXPECT_EQ(model->detailText(), QStringLiteral("wir deployen nach kubernetis"));
}

TEST_F(HistoryWindow, TimesAreTodayYesterdayOrTheDate)
{
    struct Case {
        QDateTime when;
        const char* text;
    };
    const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0), Qt::LocalTime);
    for (const Case& c : {Case{QDateTime(QDate(2026, 12, 14), QTime(0, 5), Qt::LocalTime), "Heute, 00:05"},
                          Case{QDateTime(QDate(2026, 12, 13), QTime(23, 59), Qt::LocalTime), "Gestern, 23:59"},
                          Case{QDateTime(QDate(2026, 12, 12), QTime(8, 0), Qt::LocalTime), "12.12.2026, 08:00"},
                          Case{QDateTime(QDate(2025, 12, 14), QTime(8, 0), Qt::LocalTime), "14.12.2025, 08:00"}})
        EXPECT_EQ(HistoryWindowModel::timeText(c.when.toUTC(), noon), QString::fromUtf8(c.text));
}

// The list shows one line whatever the text holds; the text itself stays.
TEST_F(HistoryWindow, SummaryIsOneSafeLine)
{
    struct Case {
        QString text;
        QString summary;
    };
    for (const Case& c :
         {Case{QStringLiteral("Zeile eins\nZeile zwei\tTab"), QStringLiteral("Zeile eins Zeile zwei Tab")},
          Case{QStringLiteral("\u001b[31mrot\u0007 \u202eumgedreht"), QStringLiteral("[31mrot umgedreht")},
          Case{QStringLiteral("   \n  "), QString()}, Case{QString(200, u'a'), QString(89, u'a') + QChar(u'…')}})
        EXPECT_EQ(HistoryWindowModel::summaryOf(c.text), c.summary) << c.text.toStdString();
}

TEST_F(HistoryWindow, SearchFiltersAndSaysWhenNothingMatches)
{
    fill();
    auto model = makeModel();
    model->setSearch(QStringLiteral("JANA"));
    ASSERT_EQ(model->rows().size(), 1);
    EXPECT_EQ(model->countText(), QStringLiteral("1 Diktat"));
    model->setSearch(QStringLiteral("kubernetis"));
    ASSERT_EQ(model->rows().size(), 1);
    model->setSearch(QStringLiteral("Urlaub"));
    EXPECT_TRUE(model->rows().isEmpty());
    EXPECT_FALSE(model->hasSelection());
    EXPECT_EQ(model->emptyText(), QStringLiteral("Kein Diktat enthält „Urlaub“."));
    model->setSearch({});
    EXPECT_EQ(model->rows().size(), 3);
}

TEST_F(HistoryWindow, EmptyTextSaysWhetherTheHistoryIsOff)
{
    auto model = makeModel();
    EXPECT_TRUE(model->emptyText().startsWith(QStringLiteral("Noch keine Diktate")));
    history->setRetention(HistoryRetention::off);
    EXPECT_TRUE(model->emptyText().startsWith(QStringLiteral("Der Verlauf ist ausgeschaltet")));
}

TEST_F(HistoryWindow, ActionsWorkOnTheChosenEntry)
{
    fill();
    auto model = makeModel();
    model->select(1);
    model->copy();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Bitte an Jana schicken."));
    model->setShowsRawText(true);
    model->copy();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("bitte an jana schicken"));
    model->pasteAgain();
    model->correct();
    EXPECT_EQ(pastedAgain, QStringList{QStringLiteral("Bitte an Jana schicken.")});
    EXPECT_EQ(corrected, QStringList{QStringLiteral("Bitte an Jana schicken.")});

    // Deleting moves the choice to the next entry; a new dictation keeps it.
    model->remove();
    ASSERT_EQ(model->rows().size(), 2);
    EXPECT_EQ(model->rows()[model->selected()].summary, QStringLiteral("Guten Morgen zusammen."));
    timers.advance(1min);
    history->record(QStringLiteral("Neu."), QStringLiteral("neu"), {});
    EXPECT_EQ(model->rows().size(), 3);
    EXPECT_EQ(model->rows()[model->selected()].summary, QStringLiteral("Guten Morgen zusammen."));

    model->clearAll();
    EXPECT_TRUE(model->rows().isEmpty());
    EXPECT_FALSE(model->hasSelection());
    model->copy();
    model->pasteAgain();
    EXPECT_EQ(pastedAgain.size(), 1);
}

TEST_F(HistoryWindow, ViewFollowsTheModelAndPasteAgainClosesItFirst)
{
    fill();
    auto model = makeModel();
    HistoryWindowView view(*model);
    view.present();
    auto* list = view.findChild<QListWidget*>(QStringLiteral("historyList"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(list->item(1)->text().contains(QStringLiteral("Nicht zugestellt")));
    list->setCurrentRow(1);
    EXPECT_EQ(model->selected(), 1);
    EXPECT_EQ(view.findChild<QPlainTextEdit*>(QStringLiteral("historyText"))->toPlainText(),
              QStringLiteral("Bitte an Jana schicken."));
    EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("historyDelivery"))->isHidden());
    view.findChild<QCheckBox*>(QStringLiteral("historyRaw"))->click();
    EXPECT_EQ(view.findChild<QPlainTextEdit*>(QStringLiteral("historyText"))->toPlainText(),
              QStringLiteral("bitte an jana schicken"));

    view.findChild<QLineEdit*>(QStringLiteral("historySearch"))->setText(QStringLiteral("nichts davon"));
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("historyCopy"))->isEnabled());
    view.findChild<QLineEdit*>(QStringLiteral("historySearch"))->clear();

    view.findChild<QPushButton*>(QStringLiteral("historyPasteAgain"))->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(pastedAgain.size(), 1);
}

} // namespace
