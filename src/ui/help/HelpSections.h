#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One section of the help window: its symbol (icon name), title and items.
struct HelpSection {
    QString symbol;
    QString title;
    QStringList items;
};

// The help window's sections in their order; `hotkeyName` is the name of
// the push-to-talk key as the settings window shows it.
QList<HelpSection> helpSections(const QString& hotkeyName);
