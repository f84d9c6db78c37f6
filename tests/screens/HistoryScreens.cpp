// The history window: a day of dictations with one that did not arrive, the
// recognition shown, a search without hits, and the history switched off.
#include "ManualTimerSource.h"
#include "ScreenRenderer.h"
#include "fakes/FakePasteboard.h"
#include "learning/DictationHistory.h"
#include "learning/SqliteDatabase.h"
#include "ui/history/HistoryWindowModel.h"
#include "ui/history/HistoryWindowView.h"

#include <QLineEdit>
#include <QListWidget>

using namespace std::chrono_literals;

TALVINKO_SCREENS(History)
{
    ManualTimerSource timers;
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 47), Qt::LocalTime);
    const auto now = [&] { return start.addMSecs(timers.now().count()); };
    DictationHistory history(nullptr, HistoryRetention::sevenDays, timers, now);
    struct Entry {
        const char* text;
        const char* raw;
        const char* application;
        DictationDelivery delivery;
        std::chrono::minutes after;
    };
    for (const Entry& e :
         {Entry{"Guten Morgen zusammen, ich bin heute ab zehn im Büro.",
                "guten morgen zusammen ich bin heute ab zehn im büro", "thunderbird", DictationDelivery::delivered,
                0min},
          Entry{"Wir deployen heute Nachmittag nach Kubernetes, bitte keine Merges mehr in den Main-Branch.",
                "wir deployen heute nachmittag nach kubernetis bitte keine merges mehr in den main branch", "kate",
                DictationDelivery::delivered, 74min},
          Entry{"Kannst du mir die Zahlen für das dritte Quartal bis morgen schicken?",
                "kannst du mir die zahlen für das dritte quartal bis morgen schicken", "signal",
                DictationDelivery::targetGone, 29min},
          Entry{"git commit -m \"Fix the retry loop\"", "git commit minus m fix the retry loop", "konsole",
                DictationDelivery::windowChanged, 12min}}) {
        timers.advance(e.after);
        const qint64 key
            = history.record(QString::fromUtf8(e.text), QString::fromUtf8(e.raw), QString::fromUtf8(e.application));
        history.setDelivery(key, e.delivery);
    }
    FakePasteboard pasteboard;
    HistoryWindowModel model(history, pasteboard, HistoryWindowModel::Actions{.pasteAgain = {}, .correct = {}}, now);
    HistoryWindowView view(model);
    model.select(1);
    renderer.save(view, QStringLiteral("history-window"));
    model.setShowsRawText(true);
    renderer.save(view, QStringLiteral("history-raw-text"));
    model.setShowsRawText(false);
    view.findChild<QLineEdit*>(QStringLiteral("historySearch"))->setText(QStringLiteral("Urlaub"));
    renderer.save(view, QStringLiteral("history-no-match"));

    history.setRetention(HistoryRetention::off);
    view.findChild<QLineEdit*>(QStringLiteral("historySearch"))->clear();
    renderer.save(view, QStringLiteral("history-off"));
}
