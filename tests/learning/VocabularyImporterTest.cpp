#include "learning/VocabularyImporter.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>

namespace {

struct Case {
    const char* name;
    QString text;
    QStringList terms;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ExtractTerms : public ::testing::TestWithParam<Case> {};

TEST_P(ExtractTerms, findsTheTerms)
{
    EXPECT_EQ(VocabularyImporter::extractTerms(GetParam().text), GetParam().terms);
}

const Case cases[] = {
    {"sentenceWithCompound", "Wir deployen nach AWS und Kubernetes mit CI/CD.", {"AWS", "Kubernetes", "CI/CD"}},
    {"markupRemoved", "Wir nutzen **Docker** und [Grafana](https://Prometheus.example/Loki).", {"Docker", "Grafana"}},
    {"italicsAndInlineCode", "Ein *Terraform* Modul und `Ansible` Rollen __Vault__", {"Terraform", "Modul", "Ansible", "Rollen", "Vault"}},
    {"fencedCodeYieldsNothing", "Vorher\n```\nSecretTerm und MoreCode\n```\nNachher", {"Vorher", "Nachher"}},
    {"stopWordsCompareExactly", "The THE the", {"THE"}},
    {"singleCapitalsNeverCount", "A I X und Q", {}},
    {"duplicatesKeepFirstOccurrence", "Redis, Kafka, Redis und Kafka", {"Redis", "Kafka"}},
    {"headingMarkerOnlyAtTheVeryStart", "# Titel\n## Zweiter\nText", {"Titel", "Zweiter", "Text"}},
    {"headingMarkerStripped", "#Kein Titel", {"Kein", "Titel"}},
    {"mixedCaseAndDigits", "GraphQL, OAuth2 und S3", {"GraphQL", "OAuth2", "S3"}},
    // [A-Z] is ASCII; \b is Unicode-aware, so a word starting with an umlaut
    // yields nothing and a leading umlaut does not split a word.
    {"umlautWordIsNoTerm", "Über ÄKubernetes", {}},
    {"capitalsAfterUmlautFormARun", "ÜBER", {"BER"}},
    {"germanStopWordWithUmlaut", "Für Nutzer", {"Nutzer"}},
};

INSTANTIATE_TEST_SUITE_P(Table, ExtractTerms, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An upper-case hex dump in a project file: the run is read once, whatever
// stands around it, and gives the same terms as ever.
TEST(VocabularyImporter, longCapitalRunsAreReadOnce)
{
    const QString run(80000, u'A');
    const QString megabyteRun = QString(1 << 20, u'F');
    EXPECT_EQ(VocabularyImporter::extractTerms(u'_' + run + u'_'), QStringList());
    EXPECT_EQ(VocabularyImporter::extractTerms(u'_' + megabyteRun + u'_'), QStringList());
    EXPECT_EQ(VocabularyImporter::extractTerms(u'x' + megabyteRun + u'1'), QStringList());
    EXPECT_EQ(VocabularyImporter::extractTerms(u'x' + run + u'.'), QStringList{run});
    EXPECT_EQ(VocabularyImporter::extractTerms(u' ' + run + u' '), QStringList{run});
    EXPECT_EQ(VocabularyImporter::extractTerms(QStringLiteral("CI/") + run + QStringLiteral("/Docker")),
              QStringList{QStringLiteral("CI/") + run + QStringLiteral("/Docker")});
}

// The terms of the plain pattern "\b([A-Z][a-zA-Z0-9]*(?:/[A-Z][a-zA-Z0-9]*)*)\b|([A-Z]{2,})\b",
// which backtracks, for texts without stop words.
QStringList plainPatternTerms(const QString& text)
{
    static const QRegularExpression plain(
        QStringLiteral("\\b([A-Z][a-zA-Z0-9]*(?:/[A-Z][a-zA-Z0-9]*)*)\\b|([A-Z]{2,})\\b"),
        QRegularExpression::UseUnicodePropertiesOption);
    QStringList terms;
    auto it = plain.globalMatch(VocabularyImporter::cleanMarkdown(text));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString candidate = match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
        if (candidate.size() >= 2 && !terms.contains(candidate))
            terms.append(candidate);
    }
    return terms;
}

TEST(VocabularyImporter, findsWhatThePlainPatternFinds)
{
    // Capitals that start no stop word, word characters that are no letters
    // A-Z, and the separators the pattern cares about.
    const QString alphabet = QStringLiteral("QQXXKKqz09/_ \u00c4\u00e4.-\n");
    QRandomGenerator rng(16);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = rng.bounded(1, 24);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(rng.bounded(alphabet.size()));
        ASSERT_EQ(VocabularyImporter::extractTerms(text), plainPatternTerms(text)) << qPrintable(text);
    }
    for (const Case& c : cases)
        EXPECT_EQ(VocabularyImporter::extractTerms(c.text), c.terms) << c.name;
}

TEST(VocabularyImporter, cleanupRemovesMarkdownInOrder)
{
    EXPECT_EQ(VocabularyImporter::cleanMarkdown(QStringLiteral("# Titel\n```code```\n**a** _b_ *c* `d` [e](f)\n# x")),
              QStringLiteral("Titel\n \na _b_ c d e\n# x"));
}

class ScanDirectory : public ::testing::Test {
protected:
    void write(const QString& relative, const QByteArray& content)
    {
        const QString path = m_dir.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_dir;
};

TEST_F(ScanDirectory, readsVisibleMarkdownAndTextFilesRecursivelySorted)
{
    write("NOTES.MD", "Zookeeper und Kafka");
    write("sub/deeper/readme.txt", "Nginx mit **Docker**");
    write("sub/todo.Md", "Kafka again");
    write("notes.markdown", "Markdownterm");
    write("code.cpp", "Cppterm");
    write(".hidden.md", "Hiddenterm");
    write(".git/notes.md", "Gitterm");
    write("sub/.cache/x.txt", "Cacheterm");
    write("latin1.md", "Latinterm \xe4\xf6");
    write("empty.txt", "");
    write("lower.md", "alpha Beta");
    EXPECT_EQ(VocabularyImporter::scanDirectory(m_dir.path()),
              QStringList({"Beta", "Docker", "Kafka", "Nginx", "Zookeeper"}));
}

TEST_F(ScanDirectory, filesWithNulBytesAreNotText)
{
    write("dump.txt", QByteArray("Kubernetes\0Docker", 17));
    write("notes.md", "Grafana");
    EXPECT_EQ(VocabularyImporter::scanDirectory(m_dir.path()), QStringList{"Grafana"});
}

TEST_F(ScanDirectory, unusableFolderGivesNothing)
{
    EXPECT_TRUE(VocabularyImporter::scanDirectory(m_dir.path() + QStringLiteral("/missing")).isEmpty());
    EXPECT_TRUE(VocabularyImporter::scanDirectory(QString()).isEmpty());
    write("file.md", "Kafka");
    EXPECT_TRUE(VocabularyImporter::scanDirectory(m_dir.path() + QStringLiteral("/file.md")).isEmpty());
}

TEST_F(ScanDirectory, symlinkLoopsAndSpecialFilesAreSkipped)
{
    write("a/b.md", "Kafka");
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/a"), m_dir.path() + QStringLiteral("/a/loop")));
    ASSERT_EQ(::mkfifo((m_dir.path() + QStringLiteral("/pipe.md")).toUtf8().constData(), 0600), 0);
    EXPECT_EQ(VocabularyImporter::scanDirectory(m_dir.path()), QStringList{"Kafka"});
}

} // namespace
