#include "TextNormalizer.h"

#include "CorrectionStore.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace {

const QSet<QString>& questionWords()
{
    static const QSet<QString> words = {
        // German
        QStringLiteral("wer"), QStringLiteral("was"), QStringLiteral("wie"), QStringLiteral("wo"),
        QStringLiteral("wann"), QStringLiteral("warum"), QStringLiteral("wieso"), QStringLiteral("weshalb"),
        QStringLiteral("woher"), QStringLiteral("wohin"), QStringLiteral("welcher"), QStringLiteral("welche"),
        QStringLiteral("welches"), QStringLiteral("welchem"), QStringLiteral("welchen"), QStringLiteral("wieviel"),
        QStringLiteral("wieviele"),
        // English
        QStringLiteral("who"), QStringLiteral("what"), QStringLiteral("where"), QStringLiteral("when"),
        QStringLiteral("why"), QStringLiteral("how"), QStringLiteral("is"), QStringLiteral("are"),
        QStringLiteral("am"), QStringLiteral("were"), QStringLiteral("do"), QStringLiteral("does"),
        QStringLiteral("did"), QStringLiteral("can"), QStringLiteral("could"), QStringLiteral("would"),
        QStringLiteral("should"), QStringLiteral("will"), QStringLiteral("shall"), QStringLiteral("have"),
        QStringLiteral("has"), QStringLiteral("had"), QStringLiteral("isn't"), QStringLiteral("aren't"),
        QStringLiteral("don't"), QStringLiteral("doesn't"), QStringLiteral("didn't"), QStringLiteral("can't"),
        QStringLiteral("couldn't"), QStringLiteral("wouldn't"), QStringLiteral("shouldn't"), QStringLiteral("won't"),
    };
    return words;
}

bool isTerminator(QStringView character)
{
    return character == u"." || character == u"!" || character == u"?";
}

// Spaces and tabs, not line breaks.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QStringView trimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

// The last user-perceived character, so "?" followed by a combining mark is
// not taken for a question mark.
QStringView lastCharacter(QStringView s)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.data(), s.size());
    finder.toEnd();
    const qsizetype end = finder.position();
    const qsizetype start = finder.toPreviousBoundary();
    return start < 0 ? s : s.sliced(start, end - start);
}

QString collapseSpaces(QString text)
{
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    return text;
}

QString addQuestionMark(const QString& segment)
{
    const QStringView t = trimBlanks(segment);
    if (t.isEmpty())
        return segment;
    const QStringView last = lastCharacter(t);
    if (isTerminator(last) || last == u";" || last == u":")
        return segment;
    const qsizetype space = t.indexOf(u' ');
    const QString firstWord = (space < 0 ? t : t.first(space)).toString().toLower();
    return questionWords().contains(firstWord) ? segment + u'?' : segment;
}

QString addQuestionMarks(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString result;
    result.reserve(text.size() + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype segmentStart = 0;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        if (isTerminator(QStringView(text).sliced(start, end - start))) {
            result += QStringView(text).sliced(segmentStart, end - segmentStart);
            segmentStart = end;
        }
        start = end;
    }
    if (segmentStart < text.size())
        result += addQuestionMark(text.sliced(segmentStart));
    return result;
}

} // namespace

TextNormalizer::TextNormalizer(CorrectionStore& correctionStore)
    : m_correctionStore(correctionStore)
{
    readCorrections();
    // Queued when the store is written from another thread, so the list is
    // only ever touched on this object's thread.
    connect(&m_correctionStore, &CorrectionStore::correctionsChanged, this, [this] { readCorrections(); });
}

void TextNormalizer::readCorrections() const
{
    const auto corrections = m_correctionStore.corrections(autoCorrectThreshold);
    if (corrections)
        m_corrections.emplace(*corrections);
    else
        m_corrections.reset();
}

QString TextNormalizer::normalize(const QString& text) const
{
    if (!m_corrections)
        readCorrections();
    return normalize(text, m_corrections ? &*m_corrections : nullptr);
}

QString TextNormalizer::normalize(const QString& text, const std::optional<QList<Correction>>& corrections)
{
    if (!corrections)
        return normalize(text, nullptr);
    const LearnedCorrections learned(*corrections);
    return normalize(text, &learned);
}

QString TextNormalizer::normalize(const QString& text, const LearnedCorrections* corrections)
{
    QString result = corrections ? corrections->apply(text) : text;
    result = collapseSpaces(std::move(result)).trimmed();
    return addQuestionMarks(result);
}
