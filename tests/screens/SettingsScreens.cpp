// The settings window: every tab, the model tab also during a download and
// with an error, the general tab with a failed autostart.
#include "LoopbackHttpServer.h"
#include "MeasuredWaits.h"
#include "ScreenRenderer.h"
#include "TempHome.h"
#include "fakes/FakeLoginItem.h"
#include "recognition/SpeechEngine.h"
#include "settings/SettingsFixture.h"
#include "ui/common/ModelSelection.h"
#include "ui/settings/RecognitionTabModel.h"
#include "ui/settings/SettingsController.h"
#include "ui/settings/SettingsView.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

struct SettingsScene {
    SettingsScene()
    {
        engine->ensureModelsDirectory();
        fixture.settings.setWhisperModel(WhisperModel::tiny);
        fixture.settings.setAutoSendReturn(true);
        fixture.settings.setAutoSendDelay(250);
        CorrectionStore* store = fixture.appState->correctionStore();
        for (int i = 0; i < 6; ++i)
            store->addCorrection(QStringLiteral("Kubanetis"), QStringLiteral("Kubernetes"));
        for (int i = 0; i < 2; ++i)
            store->addCorrection(QStringLiteral("get hub"), QStringLiteral("GitHub"));
        store->addCorrection(QStringLiteral("Dogger"), QStringLiteral("Docker"));
    }

    TempHome home;
    SettingsFixture fixture;
    std::shared_ptr<SpeechEngine> engine = std::make_shared<SpeechEngine>();
    FakeLoginItem loginItem;
    SettingsController controller{*fixture.appState, engine, loginItem, fixture.microphone, fixture.timers};
};

} // namespace

TALVINKO_SCREENS(Settings)
{
    SettingsScene scene;
    scene.controller.setRecalibrateAction([] {});
    // The tab "Erkennung" with a secret store that holds nothing and a
    // server that answers every test at once.
    scene.controller.setRecognitionServices(RecognitionTabModel::Services{
        .readKey = [](RecognitionTabModel::KeyReadHandler handler) { handler({}, {}); },
        .writeKey = [](const QString&, RecognitionTabModel::KeyWriteHandler handler) { handler({}); },
        .useKey = [](const QString&) {},
        .probe = [](const RecognitionServer&, const QString&,
                    RecognitionTabModel::ProbeHandler handler) {
            handler({.text = QString(), .problem = {}, .roundTrip = std::chrono::milliseconds(142)});
        },
    });
    scene.controller.show();
    SettingsView& view = *scene.controller.view();
    const char* names[] = {"settings-general", "settings-hotkey",      "settings-model",        "settings-vocabulary",
                           "settings-corrections", "settings-calibration", "settings-text-injection",
                           "settings-recognition"};
    for (int i = 0; i < view.tabs()->count(); ++i) {
        view.showTab(static_cast<SettingsTab>(i));
        renderer.save(view, QString::fromLatin1(names[i]));
    }

    // Autostart refused: the message and the switch back off.
    scene.loginItem.failure = QStringLiteral("Der Autostart-Ordner „/home/anna/.config/autostart“ konnte nicht "
                                             "angelegt werden.");
    view.showTab(SettingsTab::general);
    for (auto* toggle : view.findChildren<QCheckBox*>()) {
        if (toggle->text() == QStringLiteral("Talvinko beim Anmelden starten"))
            toggle->click();
    }
    renderer.save(view, QStringLiteral("settings-general-error"));

    // The medium model on its way: a server that sends half and then waits.
    LoopbackHttpServer server;
    LoopbackHttpServer::Response response;
    response.body = QByteArray(8 * ModelDownloader::pieceSize, 'x');
    response.ending = LoopbackHttpServer::Ending::stallHalfway;
    // A validator, so that the cancelled download stays to be continued.
    response.headers = {{"ETag", "\"medium-1\""}};
    server.setResponse(response);
    ModelSelection& selection = scene.controller.modelSelection();
    selection.downloader().setRepository(server.url());
    view.showTab(SettingsTab::model);
    view.findChild<QRadioButton*>(QStringLiteral("ggml-medium.bin"))->click();
    (void)QTest::qWaitFor([&] { return selection.downloader().bytesReceived() >= 4 * ModelDownloader::pieceSize; }, 5000);
    renderer.save(view, QStringLiteral("settings-model-downloading"));
    selection.cancelDownload();
    renderer.save(view, QStringLiteral("settings-model-partial"));

    response.status = 404;
    response.reason = "Not Found";
    response.ending = LoopbackHttpServer::Ending::complete;
    server.setResponse(response);
    view.findChild<QRadioButton*>(QStringLiteral("ggml-large-v3-turbo.bin"))->click();
    (void)QTest::qWaitFor([&] { return selection.loadError().has_value(); }, 5000);
    renderer.save(view, QStringLiteral("settings-model-error"));

    // Measured: the recommendation above the list, its row in view.
    selection.setExpectedSeconds(measuredWaits());
    QCoreApplication::processEvents();
    renderer.save(view, QStringLiteral("settings-model-measured"));

    // A server on the own network over plain http, tested.
    RecognitionTabModel& recognition = *scene.controller.recognition();
    view.showTab(SettingsTab::recognition);
    recognition.setAddress(QStringLiteral("http://192.168.1.20:8080"));
    recognition.setOnServer(true);
    recognition.setApiKey(QStringLiteral("sk-geheim"));
    recognition.testConnection();
    renderer.save(view, QStringLiteral("settings-recognition-server"));
    recognition.setProtocol(RecognitionServerProtocol::openAI);
    recognition.setAddress(QStringLiteral("http://203.0.113.7:8080"));
    recognition.setOnServer(true);
    renderer.save(view, QStringLiteral("settings-recognition-refused"));

    // Recording a key.
    view.showTab(SettingsTab::hotkey);
    for (auto* button : view.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Hotkey ändern"))
            button->click();
    }
    renderer.save(view, QStringLiteral("settings-hotkey-recording"));
}
