#include "core/AppSettings.h"
#include "core/MemoryDefaultsDomain.h"
#include "os/linux/JsonFileDefaultsDomain.h"
#include "ui/settings/RecognitionTabModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A secret store and a server that answer when the test says so.
struct FakeServices {
    QString storedKey;
    QStringList writtenKeys;
    QStringList usedKeys;
    QString storeProblem;
    RecognitionTabModel::KeyReadHandler pendingRead;
    RecognitionTabModel::ProbeHandler pendingProbe;
    std::optional<RecognitionServer> probedServer;
    QString probedKey;

    RecognitionTabModel::Services services()
    {
        return {
            .readKey = [this](RecognitionTabModel::KeyReadHandler handler) { pendingRead = std::move(handler); },
            .writeKey =
                [this](const QString& key, RecognitionTabModel::KeyWriteHandler handler) {
                    writtenKeys << key;
                    if (storeProblem.isEmpty())
                        storedKey = key;
                    handler(storeProblem);
                },
            .useKey = [this](const QString& key) { usedKeys << key; },
            .probe =
                [this](const RecognitionServer& server, const QString& key, RecognitionTabModel::ProbeHandler handler) {
                    probedServer = server;
                    probedKey = key;
                    pendingProbe = std::move(handler);
                },
        };
    }
};

struct RecognitionTabTest : ::testing::Test {
    MemoryDefaultsDomain defaults;
    AppSettings settings{defaults};
    FakeServices fake;
    RecognitionTabModel model{settings, fake.services()};
};

TEST_F(RecognitionTabTest, LocalUntilTheUserChoosesAServerAudioMayGoTo)
{
    EXPECT_FALSE(model.onServer());
    EXPECT_TRUE(model.addressProblem().isEmpty());
    EXPECT_FALSE(model.canTest());

    // No address yet: the switch stays off and says why.
    model.setOnServer(true);
    EXPECT_FALSE(model.onServer());
    EXPECT_EQ(model.addressProblem(), QStringLiteral("Keine Serveradresse angegeben."));

    model.setAddress(QStringLiteral("  https://gpu-box.lan:8443  "));
    EXPECT_EQ(model.address(), QStringLiteral("https://gpu-box.lan:8443"));
    EXPECT_TRUE(model.addressProblem().isEmpty());
    EXPECT_TRUE(model.addressWarning().isEmpty());
    model.setOnServer(true);
    EXPECT_TRUE(model.onServer());
    EXPECT_TRUE(settings.recognitionServer().enabled);

    // Plain http to the own network: allowed, with the warning.
    model.setAddress(QStringLiteral("http://192.168.1.20:8080"));
    EXPECT_TRUE(model.onServer());
    EXPECT_FALSE(model.addressWarning().isEmpty());

    // Plain http across the internet turns the server off at once.
    model.setAddress(QStringLiteral("http://203.0.113.7:8080"));
    EXPECT_FALSE(model.onServer());
    EXPECT_TRUE(model.addressProblem().startsWith(QStringLiteral("Unverschlüsseltes http")));

    model.setOnServer(false);
    EXPECT_FALSE(settings.recognitionServer().enabled);
}

TEST_F(RecognitionTabTest, ProtocolModelAndCertificateAreStored)
{
    EXPECT_FALSE(model.showsModelName());
    QSignalSpy changed(&model, &RecognitionTabModel::changed);
    model.setProtocol(RecognitionServerProtocol::openAI);
    EXPECT_TRUE(model.showsModelName());
    model.setModelName(QStringLiteral(" whisper-large-v3 "));
    model.setCertificateFile(QStringLiteral("/home/anna/gpu-box.pem"));
    EXPECT_EQ(changed.count(), 3);
    const RecognitionServer stored = AppSettings(defaults).recognitionServer();
    EXPECT_EQ(stored.protocol, RecognitionServerProtocol::openAI);
    EXPECT_EQ(stored.model, QStringLiteral("whisper-large-v3"));
    EXPECT_EQ(stored.certificateFile, QStringLiteral("/home/anna/gpu-box.pem"));
}

TEST_F(RecognitionTabTest, TheKeyGoesToTheSecretStoreAndTheDictations)
{
    model.refresh();
    ASSERT_TRUE(fake.pendingRead);
    fake.pendingRead(QStringLiteral("sk-stored"), {});
    EXPECT_EQ(model.apiKey(), QStringLiteral("sk-stored"));
    // Read once, not every time the tab is shown.
    fake.pendingRead = nullptr;
    model.refresh();
    EXPECT_FALSE(fake.pendingRead);

    model.setApiKey(QStringLiteral(" sk-new "));
    EXPECT_EQ(fake.writtenKeys, QStringList{QStringLiteral("sk-new")});
    EXPECT_EQ(fake.usedKeys, QStringList{QStringLiteral("sk-new")});
    EXPECT_TRUE(model.keyProblem().isEmpty());

    // A desktop without a secret store: the key works until quit, and the tab says so.
    fake.storeProblem = QStringLiteral("Der Schlüsselbund des Desktops ist nicht erreichbar.");
    model.setApiKey(QStringLiteral("sk-other"));
    EXPECT_EQ(fake.usedKeys.last(), QStringLiteral("sk-other"));
    EXPECT_EQ(model.keyProblem(), fake.storeProblem);

    // Removing the key removes it from the store.
    fake.storeProblem.clear();
    model.setApiKey({});
    EXPECT_EQ(fake.writtenKeys.last(), QString());
    EXPECT_EQ(fake.usedKeys.last(), QString());
}

TEST_F(RecognitionTabTest, ConnectionTestShowsTheRoundTripOrTheReason)
{
    model.setAddress(QStringLiteral("https://gpu-box.lan:8443"));
    model.setApiKey(QStringLiteral("sk-test"));
    ASSERT_TRUE(model.canTest());
    model.testConnection();
    EXPECT_TRUE(model.isTesting());
    EXPECT_FALSE(model.canTest());
    EXPECT_EQ(model.testResult(), QStringLiteral("Verbindung wird getestet…"));
    // The test asks the server even while dictations stay local.
    ASSERT_TRUE(fake.probedServer);
    EXPECT_TRUE(fake.probedServer->enabled);
    EXPECT_FALSE(model.onServer());
    EXPECT_EQ(fake.probedKey, QStringLiteral("sk-test"));

    fake.pendingProbe({.text = QString(), .problem = {}, .roundTrip = 87ms});
    EXPECT_FALSE(model.isTesting());
    EXPECT_EQ(model.testResult(), QStringLiteral("Verbindung in Ordnung: Antwort nach 87 ms."));

    model.testConnection();
    fake.pendingProbe({.text = std::nullopt,
                       .problem = QStringLiteral("Der Server hat den API-Schlüssel abgelehnt (HTTP 401)."),
                       .roundTrip = 12ms});
    EXPECT_EQ(model.testResult(),
              QStringLiteral("Verbindung fehlgeschlagen: Der Server hat den API-Schlüssel abgelehnt (HTTP 401)."));
}

// Whatever the user does in the tab, the settings file never holds the key.
TEST(RecognitionTabKey, NeverInTheSettingsFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("com.talvinko.app.json"));
    {
        std::unique_ptr<JsonFileDefaultsDomain> defaults = JsonFileDefaultsDomain::open(path);
        ASSERT_TRUE(defaults);
        AppSettings settings(*defaults);
        FakeServices fake;
        RecognitionTabModel model(settings, fake.services());
        model.setAddress(QStringLiteral("https://gpu-box.lan:8443"));
        model.setProtocol(RecognitionServerProtocol::openAI);
        model.setOnServer(true);
        model.setApiKey(QStringLiteral("sk-live-7f3a9c"));
        model.setModelName(QStringLiteral("whisper-1"));
        model.testConnection();
        EXPECT_EQ(fake.storedKey, QStringLiteral("sk-live-7f3a9c"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("gpu-box.lan"));
    EXPECT_FALSE(stored.contains("sk-live")) << stored.constData();
    EXPECT_FALSE(stored.contains("7f3a9c"));
}

} // namespace
