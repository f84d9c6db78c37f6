#pragma once

#include <QString>
#include <QStringList>

// The recogniser's initial prompt from the vocabulary terms, in their order;
// only the first 50 terms are named.
QString buildPrompt(const QStringList& terms);
