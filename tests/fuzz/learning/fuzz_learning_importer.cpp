// Markdown clean-up and term extraction on arbitrary text: no crash, no hang,
// and never more or longer terms than the text could hold.
#include "learning/VocabularyImporter.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString cleaned = VocabularyImporter::cleanMarkdown(text);
    // Every rule replaces a match by something no longer than the match.
    if (cleaned.size() > text.size())
        std::abort();
    const QStringList terms = VocabularyImporter::extractTerms(text);
    qsizetype total = 0;
    for (const QString& term : terms) {
        if (term.size() < 2 || !cleaned.contains(term))
            std::abort();
        total += term.size();
    }
    if (total > cleaned.size())
        std::abort();
    return 0;
}
