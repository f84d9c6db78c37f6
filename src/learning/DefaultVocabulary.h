#pragma once

#include <QLoggingCategory>
#include <QStringList>

class CorrectionStore;

// The IT terms a fresh vocabulary starts with, in seeding order.
const QStringList& defaultVocabulary();

// Adds the default terms when the vocabulary is empty (or cannot be read)
// and logs how many were seeded. Does nothing without a store or with one
// that is only read (written by a newer version). Returns the
// number of terms seeded.
int seedDefaultVocabularyIfNeeded(CorrectionStore* store, const QLoggingCategory& category);
