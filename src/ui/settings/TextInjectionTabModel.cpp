#include "TextInjectionTabModel.h"

#include "core/AppSettings.h"

TextInjectionTabModel::TextInjectionTabModel(AppSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
    connect(&m_settings, &AppSettings::textInjectionMethodChanged, this, &TextInjectionTabModel::changed);
}

bool TextInjectionTabModel::protectClipboard() const
{
    return m_settings.textInjectionMethod() == TextInjectionMethod::keystroke;
}

void TextInjectionTabModel::setProtectClipboard(bool on)
{
    m_settings.setTextInjectionMethod(on ? TextInjectionMethod::keystroke : TextInjectionMethod::paste);
}

QString TextInjectionTabModel::caption() const
{
    return protectClipboard()
        ? QStringLiteral("Text wird direkt als Tastatureingabe gesendet. Deine Zwischenablage bleibt unberührt.")
        : QStringLiteral("Text wird über die Zwischenablage eingefügt (Strg+V). Schneller, überschreibt aber "
                         "kurzzeitig die Zwischenablage.");
}
