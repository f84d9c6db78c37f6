#pragma once

#include <QString>
#include <QStringList>

// Finds candidate vocabulary terms (capitalised words, "CI/CD"-style
// compounds, acronyms) in Markdown and text files. Safe to use from any
// thread.
class VocabularyImporter {
public:
    // Markdown markup (code, emphasis, a leading heading marker, links)
    // removed so that it does not hide or invent terms.
    static QString cleanMarkdown(const QString& text);
    // Terms in order of first occurrence, without duplicates or stop words.
    static QStringList extractTerms(const QString& text);
    // The terms of every ".md" and ".txt" file below folder (hidden files
    // and folders skipped, UTF-8 only), sorted by code point.
    static QStringList scanDirectory(const QString& folder);
};
