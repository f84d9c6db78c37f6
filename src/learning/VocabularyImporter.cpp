#include "VocabularyImporter.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Unicode properties make \b and \s Unicode-aware, so "ÄKubernetes" is one
// word (no term) rather than "Ä" plus "Kubernetes"; [A-Z] stays ASCII.
constexpr auto regexOptions = QRegularExpression::UseUnicodePropertiesOption;

QRegularExpression compiled(const QString& pattern)
{
    QRegularExpression re(pattern, regexOptions);
    re.optimize();
    return re;
}

const std::vector<std::pair<QRegularExpression, QString>>& cleanupRules()
{
    static const std::vector<std::pair<QRegularExpression, QString>> rules = {
        {compiled(QStringLiteral("```[^`]*```")), QStringLiteral(" ")},
        {compiled(QStringLiteral("`([^`]+)`")), QStringLiteral("\\1")},
        {compiled(QStringLiteral("\\*\\*([^*]+)\\*\\*")), QStringLiteral("\\1")},
        {compiled(QStringLiteral("__([^_]+)__")), QStringLiteral("\\1")},
        {compiled(QStringLiteral("\\*([^*]+)\\*")), QStringLiteral("\\1")},
        {compiled(QStringLiteral("^#{1,6}\\s+")), QString()},
        {compiled(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)")), QStringLiteral("\\1")},
    };
    return rules;
}

// A capitalised word (parts joined by "/" as in "CI/CD") or a run of two or
// more capitals. Giving back letters never helps: a shorter run ends between
// two word characters, where \b fails, so the runs are possessive. A run of
// capitals can only match from its first capital (a match from inside it
// would have been found from its start), so the second branch starts only
// there; without that, a long run between word characters was rescanned from
// every one of its letters.
const QRegularExpression& termPattern()
{
    static const QRegularExpression pattern = compiled(
        QStringLiteral("\\b([A-Z][a-zA-Z0-9]*+(?:/[A-Z][a-zA-Z0-9]*+)*)\\b|(?<![A-Z])([A-Z]{2,}+)\\b"));
    return pattern;
}

const QSet<QString>& stopWords()
{
    static const QSet<QString> words = [] {
        const char* const german[] = {
            "Ich", "Du", "Er", "Sie", "Es", "Wir", "Ihr", "Die", "Der", "Das", "Ein", "Eine", "Und", "Oder",
            "Aber", "Mit", "Von", "Zu", "Bei", "Auf", "In", "An", "Im", "Ist", "Sind", "War", "Waren", "Hat",
            "Haben", "Wird", "Werden", "Wurde", "Den", "Dem", "Des", "Eines", "Einer", "Nicht", "Noch", "Auch",
            "Als", "Wie", "Wenn", "Weil", "Durch", "Aus", "Vor", "Nach", "Über", "Unter", "Bis", "Für", "Gegen",
            "Um", "Dann", "Schon", "Mal", "Noch", "Mehr", "Sehr", "Gut", "Bitte", "Wir", "Uns", "Ihr", "Ihm",
            "Ihnen",
        };
        const char* const english[] = {
            "The", "A", "An", "In", "On", "At", "To", "For", "Of", "And", "Or", "But", "With", "From",
            "By", "Is", "Are", "Was", "Were", "Has", "Have", "Had", "Be", "Been", "Will", "Would", "Should",
            "Could", "Can", "May", "Might", "Do", "Does", "Did", "Not", "No", "Yes", "This", "That", "These",
            "Those", "It", "Its", "We", "You", "He", "She", "They", "Our", "Your", "His", "Her", "Their",
            "My", "Me", "Us", "Him", "Them", "So", "If", "As", "Up", "Out", "About", "Into", "Over",
            "Also", "Than", "Then", "Each", "Before", "After", "Between", "Both", "More", "Most", "Other",
            "Some", "Such", "When", "Where", "Which", "Who", "How", "All", "Any", "Use", "Make", "Get",
            "Set", "Run", "New", "Per",
        };
        QSet<QString> set;
        for (const char* w : german)
            set.insert(QString::fromUtf8(w));
        for (const char* w : english)
            set.insert(QString::fromUtf8(w));
        return set;
    }();
    return words;
}

bool hasTextExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"md" || suffix == u"txt";
}

std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A NUL byte is valid UTF-8 but never part of a text file.
    if (file.error() != QFileDevice::NoError || bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString VocabularyImporter::cleanMarkdown(const QString& text)
{
    QString cleaned = text;
    for (const auto& [pattern, replacement] : cleanupRules())
        cleaned.replace(pattern, replacement);
    return cleaned;
}

QStringList VocabularyImporter::extractTerms(const QString& text)
{
    const QString cleaned = cleanMarkdown(text);
    QStringList terms;
    QSet<QString> seen;
    auto it = termPattern().globalMatch(cleaned);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString candidate = match.captured(1);
        if (match.capturedStart(1) < 0)
            candidate = match.captured(2);
        if (candidate.size() < 2 || stopWords().contains(candidate) || seen.contains(candidate))
            continue;
        seen.insert(candidate);
        terms.append(candidate);
    }
    return terms;
}

QStringList VocabularyImporter::scanDirectory(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    // Without QDir::Hidden the iterator neither lists hidden files nor
    // descends into hidden folders; without QDir::System it skips FIFOs
    // and devices, which could block a read. Symlinked folders are not
    // followed, so a link loop cannot recurse forever.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QSet<QString> found;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!hasTextExtension(path) || !it.fileInfo().isFile())
            continue;
        const std::optional<QString> text = readUtf8(path);
        if (!text)
            continue;
        for (const QString& term : extractTerms(*text))
            found.insert(term);
    }
    QStringList sorted(found.begin(), found.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
