// The normaliser with arbitrary learned corrections. Input: lines; the first
// is the transcript, each further pair of lines one correction (wrong text,
// correct text), highest confidence first.
#include "learning/TextNormalizer.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
    const QString& text = lines.first();
    QList<Correction> corrections;
    for (qsizetype i = 1; i + 1 < lines.size(); i += 2) {
        Correction c;
        c.wrongText = lines.at(i);
        c.correctText = lines.at(i + 1);
        c.confidence = 1.0 - double(i) / double(lines.size());
        corrections.append(c);
    }
    const QString result = TextNormalizer::normalize(text, corrections);
    // Corrections may grow the text only to a bound; the question mark adds one.
    if (result.size() > 8 * text.size() + 1024 + 1)
        std::abort();
    const QString plain = TextNormalizer::normalize(text, std::nullopt);
    if (plain.size() > text.size() + 1 || plain.contains(QLatin1String("  ")))
        std::abort();
    return 0;
}
