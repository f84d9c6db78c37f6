#include "recognition/ModelFileFormat.h"
#include "ForgedModels.h"
#include "recognition/ParakeetBridge.h"
#include "recognition/WhisperBridge.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using Kind = ModelFileFormat::Kind;

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

// Overwrites the 32-bit header word after the magic at index.
QByteArray withWord(QByteArray bytes, int index, std::int32_t value)
{
    qToLittleEndian(value, bytes.data() + 4 * (index + 1));
    return bytes;
}

struct FormatCase {
    const char* name;
    std::function<QByteArray()> contents;
    Kind kind;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModelFileFormatTest : public ::testing::TestWithParam<FormatCase> {
protected:
    QTemporaryDir m_dir;
};

TEST_P(ModelFileFormatTest, TellsTheEnginesFilesApart)
{
    const QString path = m_dir.filePath(QStringLiteral("model.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray contents = GetParam().contents();
    ASSERT_EQ(file.write(contents), contents.size());
    file.close();
    EXPECT_EQ(ModelFileFormat::of(path), GetParam().kind);
}

// Whisper's ftype is its 11th word, Parakeet's its 7th; 448 (Whisper's text
// context, where Parakeet reads its ftype) and 4 are types ggml aborts on.
INSTANTIATE_TEST_SUITE_P(
    Files, ModelFileFormatTest,
    ::testing::Values(
        FormatCase{"whisper", [] { return contentsOf(ForgedModels::greeting()); }, Kind::whisper},
        FormatCase{"parakeet", [] { return contentsOf(ForgedModels::parakeetGreeting()); }, Kind::parakeet},
        FormatCase{"parakeetQuantised", [] { return contentsOf(ForgedModels::parakeetDeploy()); }, Kind::parakeet},
        FormatCase{"whisperUnknownType", [] { return withWord(contentsOf(ForgedModels::greeting()), 10, 448); },
                   Kind::unknown},
        FormatCase{"parakeetUnknownType", [] { return withWord(contentsOf(ForgedModels::parakeetGreeting()), 6, 4); },
                   Kind::unknown},
        FormatCase{"parakeetOtherMelCount",
                   [] { return withWord(contentsOf(ForgedModels::parakeetGreeting()), 15, 80); }, Kind::unknown},
        FormatCase{"empty", [] { return QByteArray(); }, Kind::unknown},
        FormatCase{"shortHeader", [] { return contentsOf(ForgedModels::parakeetGreeting()).left(40); }, Kind::unknown},
        FormatCase{"html", [] { return QByteArrayLiteral("<!DOCTYPE html><html><body>Not Found</body></html>"); },
                   Kind::unknown}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelFileFormat, AMissingFileIsUnknown)
{
    EXPECT_EQ(ModelFileFormat::of(QStringLiteral("/nonexistent/model.bin")), Kind::unknown);
}

// Each library would abort on the other's file; the bridges never hand it over.
TEST(ModelFileFormat, EachBridgeRefusesTheOtherEnginesFile)
{
    EXPECT_EQ(WhisperBridge::create(ForgedModels::parakeetGreeting()), nullptr);
    EXPECT_EQ(ParakeetBridge::create(ForgedModels::greeting()), nullptr);
}

} // namespace
