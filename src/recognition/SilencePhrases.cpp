#include "SilencePhrases.h"

#include <QStringList>

namespace {

// Letters and digits only, lower case, single spaces: "Vielen Dank!" and
// "vielen dank." are the same phrase.
QString simplified(const QString& text)
{
    QString out;
    bool gap = false;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            if (gap && !out.isEmpty())
                out += QLatin1Char(' ');
            out += c.toLower();
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

const QStringList& phrases()
{
    static const QStringList list = [] {
        QStringList simplifiedPhrases;
        for (const char* phrase : {
                 "Vielen Dank.",
                 "Vielen Dank fürs Zuschauen.",
                 "Danke fürs Zuschauen.",
                 "Bis zum nächsten Mal.",
                 "Untertitel im Auftrag des ZDF, 2017",
                 "Untertitel im Auftrag des ZDF für funk, 2017",
                 "Untertitel der Amara.org-Community",
                 "Thank you.",
                 "Thanks for watching!",
                 "Thank you for watching.",
                 "Please subscribe.",
                 "Subtitles by the Amara.org community",
                 "you",
             })
            simplifiedPhrases.append(simplified(QString::fromUtf8(phrase)));
        return simplifiedPhrases;
    }();
    return list;
}

} // namespace

bool isSilencePhrase(const QString& transcript)
{
    const QString text = simplified(transcript);
    return !text.isEmpty() && phrases().contains(text);
}
