#include "TempHome.h"
#include "core/AppSettings.h"
#include "os/linux/DefaultsDomainFactory.h"
#include "os/linux/JsonFileDefaultsDomain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(JsonFileDefaultsDomain, valuesKeepTheirTypesAcrossReopening)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nested/folder/com.talvinko.app.json"));
    {
        auto domain = JsonFileDefaultsDomain::open(path);
        ASSERT_TRUE(domain);
        domain->setObject(QStringLiteral("int"), QVariant::fromValue<qlonglong>(-7));
        domain->setObject(QStringLiteral("float"), 0.3f);
        domain->setObject(QStringLiteral("wholeFloat"), 1.0f);
        domain->setObject(QStringLiteral("bool"), true);
        domain->setObject(QStringLiteral("string"), QStringLiteral("Grüße"));
        domain->setObject(QStringLiteral("gone"), 1);
        domain->removeObject(QStringLiteral("gone"));
    }
    EXPECT_TRUE(readAll(path).contains("\"float\": 0.3"));

    auto domain = JsonFileDefaultsDomain::open(path);
    ASSERT_TRUE(domain);
    EXPECT_EQ(domain->object(QStringLiteral("int")), QVariant::fromValue<qlonglong>(-7));
    EXPECT_EQ(domain->object(QStringLiteral("float")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(domain->object(QStringLiteral("float")).toFloat(), 0.3f);
    EXPECT_EQ(domain->object(QStringLiteral("wholeFloat")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(domain->object(QStringLiteral("bool")), QVariant(true));
    EXPECT_EQ(domain->object(QStringLiteral("string")), QVariant(QStringLiteral("Grüße")));
    EXPECT_FALSE(domain->object(QStringLiteral("gone")).isValid());
    EXPECT_FALSE(domain->object(QStringLiteral("never")).isValid());
}

TEST(JsonFileDefaultsDomain, handEditedFileKeepsItsTypesForTheReadingRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.json"));
    writeAll(path, R"({"autoSendDelay": "300", "hotkeyCode": 96, "vadSensitivity": 1, "hotkeyModifiers": 18446744073709551615,
                      "restoreTargetApp": false, "whisperModel": "ggml-tiny.bin"})");
    auto domain = JsonFileDefaultsDomain::open(path);
    ASSERT_TRUE(domain);
    AppSettings settings(*domain);
    EXPECT_EQ(settings.autoSendDelay(), 200);
    EXPECT_EQ(settings.hotkeyCode(), 96);
    EXPECT_EQ(settings.vadSensitivity(), 0.5f); // an integer is not a float
    EXPECT_EQ(settings.hotkeyModifiers(), 0u);
    EXPECT_FALSE(settings.restoreTargetApp());
    EXPECT_EQ(settings.whisperModel(), WhisperModel::tiny);
}

TEST(JsonFileDefaultsDomain, unreadableFileIsKeptAsideAndReadAsEmpty)
{
    const QByteArray damaged[] = {"{\"autoSendDelay\": 12", "[1, 2]", "\xff\xfe garbage", ""};
    for (const QByteArray& bytes : damaged) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("com.talvinko.app.json"));
        writeAll(path, bytes);

        auto domain = JsonFileDefaultsDomain::open(path);
        ASSERT_TRUE(domain) << bytes.constData();
        AppSettings settings(*domain);
        EXPECT_EQ(settings.autoSendDelay(), 200);

        const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << bytes.constData();
        EXPECT_EQ(readAll(dir.filePath(copies.front())), bytes);
        EXPECT_EQ(readAll(path), bytes) << "opening alone must not touch the file";

        settings.setAutoSendDelay(5);
        EXPECT_EQ(QJsonDocument::fromJson(readAll(path)).object().value(QStringLiteral("autoSendDelay")).toInt(), 5);
    }
}

// Converting and rewriting a value recurses once per level: a file nested far
// deeper than settings ever are is unreadable, whichever key holds it.
TEST(JsonFileDefaultsDomain, deeplyNestedFileIsUnreadable)
{
    constexpr int levels = 100000;
    const QByteArray nested = QByteArray(levels, '[') + QByteArray(levels, ']');
    for (const char* key : {"autoSendDelay", "someFutureKey"}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("com.talvinko.app.json"));
        const QByteArray bytes = QByteArray(R"({"hotkeyCode": 96, ")") + key + "\": " + nested + "}";
        writeAll(path, bytes);

        auto domain = JsonFileDefaultsDomain::open(path);
        ASSERT_TRUE(domain) << key;
        AppSettings settings(*domain);
        EXPECT_EQ(settings.hotkeyCode(), 63) << key;
        EXPECT_FALSE(domain->object(QLatin1String(key)).isValid()) << key;
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).size(), 1) << key;

        settings.setAutoSendDelay(5);
        EXPECT_EQ(AppSettings(*JsonFileDefaultsDomain::open(path)).autoSendDelay(), 5) << key;
    }
}

TEST(JsonFileDefaultsDomain, modestNestingUnderAnUnknownKeyIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("com.talvinko.app.json"));
    writeAll(path, R"({"hotkeyCode": 96, "window": {"geometry": [[1, 2], [3, {"x": [4]}]]}})");
    auto domain = JsonFileDefaultsDomain::open(path);
    ASSERT_TRUE(domain);
    EXPECT_EQ(AppSettings(*domain).hotkeyCode(), 96);
    domain->setObject(QStringLiteral("autoSendDelay"), QVariant::fromValue<qlonglong>(7));
    EXPECT_TRUE(readAll(path).contains(R"("x": [)"));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).isEmpty());
}

TEST(JsonFileDefaultsDomain, unusableFolderFallsBackToMemory)
{
    TempHome home;
    // A file where the config folder should be: the folder cannot be made.
    writeAll(home.configHome(), "not a folder");
    EXPECT_FALSE(JsonFileDefaultsDomain::open(JsonFileDefaultsDomain::standardPath()));

    int notSaved = 0;
    auto domain = openStandardDefaultsDomain([&] { ++notSaved; });
    ASSERT_TRUE(domain);
    AppSettings settings(*domain);
    EXPECT_EQ(notSaved, 0);
    settings.setAutoSendDelay(42);
    EXPECT_EQ(AppSettings(*domain).autoSendDelay(), 42);
    EXPECT_EQ(notSaved, 1);
}

TEST(JsonFileDefaultsDomain, changeThatCannotBeWrittenIsReported)
{
    TempHome home;
    int notSaved = 0;
    auto domain = openStandardDefaultsDomain([&] { ++notSaved; });
    ASSERT_TRUE(domain);
    AppSettings settings(*domain);
    settings.setAutoSendDelay(42);
    EXPECT_EQ(notSaved, 0);
    // A folder where the file belongs: the next write cannot replace it.
    const QString path = JsonFileDefaultsDomain::standardPath();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    settings.setAutoSendDelay(43);
    EXPECT_EQ(notSaved, 1);
    EXPECT_EQ(settings.autoSendDelay(), 43); // it holds until quit
}

TEST(JsonFileDefaultsDomain, standardPathFollowsXdgConfigHome)
{
    TempHome home;
    EXPECT_EQ(JsonFileDefaultsDomain::standardPath(), home.configHome() + "/talvinko/com.talvinko.app.json");
}

// A writer process that assigns settings in a tight loop is killed at random
// moments; whatever moment it dies, the file must still parse as a JSON
// object holding one of the values it wrote.
TEST(JsonFileDefaultsDomain, killedWriterNeverLeavesADamagedFile)
{
    const QString writer = QStringLiteral(TALVINKO_SETTINGS_WRITER);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("com.talvinko.app.json"));
    auto* rng = QRandomGenerator::global();
    int killedWhileWriting = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(writer, {path});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(5000)) << "writer did not start writing";
        QThread::usleep(rng->bounded(1000, 30000));
        child.kill();
        child.waitForFinished();
        killedWhileWriting += child.exitStatus() == QProcess::CrashExit ? 1 : 0;

        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(readAll(path), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << "round " << round << ": " << readAll(path).constData();
        ASSERT_TRUE(doc.isObject());
        EXPECT_TRUE(doc.object().contains(QStringLiteral("autoSendDelay")));
    }
    EXPECT_GT(killedWhileWriting, 20);
    const QStringList leftovers = QDir(dir.path()).entryList(QDir::Files);
    // QSaveFile's temporary files die with the writer; only ours may remain.
    for (const QString& name : leftovers)
        EXPECT_TRUE(name == QStringLiteral("com.talvinko.app.json") || name.contains(QStringLiteral(".json.")))
            << name.toStdString();
}

} // namespace
