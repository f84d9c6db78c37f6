#include "TextInjectionMethod.h"

namespace TextInjectionMethods {

QString rawValue(TextInjectionMethod method)
{
    return method == TextInjectionMethod::keystroke ? QStringLiteral("keystroke") : QStringLiteral("paste");
}

TextInjectionMethod fromStoredString(const QString& stored)
{
    return stored == QLatin1String("keystroke") ? TextInjectionMethod::keystroke : TextInjectionMethod::paste;
}

} // namespace TextInjectionMethods
