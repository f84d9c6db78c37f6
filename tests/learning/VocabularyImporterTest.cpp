#include "learning/VocabularyImporter.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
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
