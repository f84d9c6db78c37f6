#include "SharpSSpelling.h"

#include <QList>

namespace {

enum class Where { anywhere, start, end, word };

struct Rule {
    QString sharp;
    QString doubled;
    Where where;
};

QList<Rule> makeRules()
{
    const auto rules = [](Where where, std::initializer_list<const char*> sharpForms) {
        QList<Rule> list;
        for (const char* form : sharpForms) {
            const QString sharp = QString::fromUtf8(form);
            list.append(Rule{sharp, QString(sharp).replace(QChar(u'ß'), QStringLiteral("ss")), where});
        }
        return list;
    };
    return rules(Where::anywhere, {"größ",    "heiß",  "außer",  "äußer",   "schließ", "fuß",     "füß",    "bloß",
                                   "grüß",    "gruß",  "gemäß",  "mäßig",   "maßnahm", "maßstab", "maßgeb", "draußen",
                                   "dreißig", "süß",   "genieß", "fließ",   "gieß",    "beiß",    "stoß",   "stöß",
                                   "soße",    "preuß", "fleiß",  "schweiß", "spieß",   "grieß",   "kloß",   "klöß",
                                   "ließ",    "hieß",  "stieß",  "straße",  "büß",     "bußgeld", "meißel", "gefäß"})
        + rules(Where::start, {"groß", "spaß"}) + rules(Where::end, {"groß", "weiß", "weißt", "maß"})
        + rules(Where::word,
                {"weiß", "weiße", "weißen", "weißer", "weißes", "außen", "reißen", "reißt", "reiße", "zerreißen",
                 "einigermaßen", "gewissermaßen", "dermaßen", "folgendermaßen", "bekanntermaßen", "gleichermaßen"});
}

// "Grossist" (wholesaler) is spelled with "ss" and starts like "gross".
bool isException(const QString& lower)
{
    return lower.startsWith(QStringLiteral("grossist"));
}

QString restoreLowerWord(const QString& lower)
{
    static const QList<Rule> rules = makeRules();
    if (isException(lower))
        return lower;
    QString out = lower;
    for (const Rule& rule : rules) {
        switch (rule.where) {
        case Where::anywhere:
            out.replace(rule.doubled, rule.sharp);
            break;
        case Where::start:
            if (out.startsWith(rule.doubled))
                out.replace(0, rule.doubled.size(), rule.sharp);
            break;
        case Where::end:
            if (out.endsWith(rule.doubled))
                out.replace(out.size() - rule.doubled.size(), rule.doubled.size(), rule.sharp);
            break;
        case Where::word:
            if (out == rule.doubled)
                out = rule.sharp;
            break;
        }
    }
    return out;
}

// A word in lower case or with a capital first letter; anything else (capitals,
// camel case) stays as it is.
QString restoreWord(const QString& word)
{
    const QString lower = word.toLower();
    const bool capitalised = word.front().isUpper() && word.mid(1) == lower.mid(1);
    if (word != lower && !capitalised)
        return word;
    if (!lower.contains(QStringLiteral("ss")))
        return word;
    QString out = restoreLowerWord(lower);
    if (capitalised)
        out[0] = out[0].toUpper();
    return out;
}

} // namespace

QString SharpSSpelling::restore(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text[i].isLetter()) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end].isLetter())
            ++end;
        out += restoreWord(text.mid(i, end - i));
        i = end;
    }
    return out;
}
