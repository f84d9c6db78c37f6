#include "PromptBuilder.h"

namespace {
constexpr qsizetype maxPromptTerms = 50;
}

QString buildPrompt(const QStringList& terms)
{
    const QString intro = QStringLiteral("Transkription eines deutschen Textes mit englischen Fachbegriffen aus der "
                                         "Softwareentwicklung.");
    if (terms.isEmpty())
        return intro;
    return intro + QStringLiteral(" Begriffe wie ") + terms.mid(0, maxPromptTerms).join(QStringLiteral(", "))
        + QStringLiteral(" werden häufig verwendet.");
}
