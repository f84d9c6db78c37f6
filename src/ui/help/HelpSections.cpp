#include "HelpSections.h"

QList<HelpSection> helpSections(const QString& hotkeyName)
{
    return {
        {QStringLiteral("mouth"),
         QStringLiteral("Diktieren"),
         {QStringLiteral("Klicke in ein beliebiges Textfeld"),
          QStringLiteral("Halte die ") + hotkeyName + QStringLiteral("-Taste gedrückt"),
          QStringLiteral("Sprich deinen Text"),
          QStringLiteral("Lasse die Taste los — der Text erscheint am Cursor")}},
        {QStringLiteral("sparkles"),
         QStringLiteral("Profi-Kniffe"),
         {QStringLiteral("Halte beim Loslassen zusätzlich ⇧ Shift gedrückt, um den automatischen Return für "
                         "diesen einen Durchgang zu überspringen — nützlich, wenn du den Text erst noch prüfen "
                         "willst, bevor er abgeschickt wird (z.B. in Chats)."),
          QStringLiteral("Auto-Return und die Verzögerung stellst du in den Einstellungen → Allgemein ein."),
          QStringLiteral("Die Hotkey-Taste lässt sich in den Einstellungen → Hotkey frei wählen — funktioniert "
                         "auch mit Modifier-Kombos."),
          QStringLiteral("In den Einstellungen → Vokabular kannst du Fachbegriffe und Projekte hinterlegen, die "
                         "Talvinko dann zuverlässiger erkennt.")}},
        {QStringLiteral("ear"),
         QStringLiteral("Während der Aufnahme"),
         {QStringLiteral("Der Bildschirmrand leuchtet türkis"),
          QStringLiteral("Ein Ohr-Symbol erscheint neben der Textmarke"),
          QStringLiteral("Die Helligkeit des Randes reagiert auf deine Stimme")}},
        {QStringLiteral("brain"),
         QStringLiteral("Verarbeitung"),
         {QStringLiteral("Nach dem Loslassen erscheint ein Hirn-Symbol"),
          QStringLiteral("Der Text wird lokal auf deinem Computer verarbeitet"),
          QStringLiteral("Nichts wird ins Internet gesendet")}},
        {QStringLiteral("pencil.and.list.clipboard"),
         QStringLiteral("Korrekturen"),
         {QStringLiteral("Klicke im Menü auf \"Korrigieren\""),
          QStringLiteral("Bearbeite den Text und klicke \"Senden\""),
          QStringLiteral("Talvinko lernt aus Korrekturen und verbessert sich")}},
        {QStringLiteral("book"),
         QStringLiteral("Vokabular"),
         {QStringLiteral("Füge Fachbegriffe in den Einstellungen hinzu"),
          QStringLiteral("Talvinko erkennt diese Begriffe dann zuverlässiger"),
          QStringLiteral("Du kannst auch Projektordner scannen lassen")}},
    };
}
