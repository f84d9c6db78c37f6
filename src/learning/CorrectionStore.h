#pragma once

#include "Correction.h"
#include "VocabularyEntry.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SqliteDatabase;

// The learned corrections and the vocabulary, in the SQLite file
// "corrections.sqlite". Every operation is one transaction; reads return
// nullopt and writes false when the database reports an error.
//
// Every committed write to the corrections table emits correctionsChanged()
// (from the writing thread), so holders of a copy of the corrections, like
// the normaliser, re-read them then instead of on every use.
class CorrectionStore : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    ~CorrectionStore();
    CorrectionStore(const CorrectionStore&) = delete;
    CorrectionStore& operator=(const CorrectionStore&) = delete;

    // "<data home>/Talvinko/corrections.sqlite".
    static QString defaultPath();
    // Opens the store at defaultPath(), creating folder, file and tables as
    // needed. Null (and *error set) when any step fails; callers then go on
    // without learning. A database that records a migration this version
    // does not know was written by a newer version: it is opened read-only,
    // so learning pauses (logged once) while its corrections still apply.
    static std::unique_ptr<CorrectionStore> open(QString* error = nullptr, Clock clock = {});
    static std::unique_ptr<CorrectionStore> openAt(const QString& path, QString* error = nullptr, Clock clock = {});

    // frequency / (frequency + 2): 1/3 at the first sighting, 0.75 at the sixth.
    static double confidenceFor(qint64 frequency);

    bool isReadOnly() const { return m_readOnly; }
    // How long a write waits while another process holds the database (2 s).
    void setBusyTimeout(std::chrono::milliseconds timeout);

    // Records one sighting of a pair. A pair with an empty side or two equal
    // sides teaches nothing and is not stored. A sighting that cannot be
    // written (say, the database stays locked) is logged.
    bool addCorrection(const QString& wrongText, const QString& correctText,
                       const std::optional<QString>& context = std::nullopt);
    // A pair the user typed as an instruction: counted like a sighting, but
    // marked explicit with confidence 1, so it applies from the next
    // dictation on. Later detected sightings keep it so.
    bool addExplicitCorrection(const QString& wrongText, const QString& correctText);
    // Rows with confidence >= minConfidence, highest confidence first.
    std::optional<QList<Correction>> corrections(double minConfidence);
    std::optional<QList<Correction>> allCorrections();
    // Forgets every learned correction.
    bool removeAllCorrections();
    // Forgets the correction with this row id; true also when there is none.
    bool removeCorrection(qint64 id);

    bool addVocabularyTerm(const QString& term);
    // Adds the terms the table does not hold yet, in order, in one
    // transaction (a folder import brings thousands).
    bool addVocabularyTerms(const QStringList& terms);
    bool removeVocabularyTerm(const QString& term);
    // In insertion order.
    std::optional<QStringList> allVocabularyTerms();

    // The bookkeeping of applied migrations, oldest first.
    QStringList appliedMigrations();
    // Every migration this version knows, in order.
    static QStringList knownMigrations();

signals:
    void correctionsChanged();

private:
    CorrectionStore(std::unique_ptr<SqliteDatabase> db, Clock clock, bool readOnly);
    std::optional<QList<Correction>> readCorrections(const QString& sql, const QVariantList& parameters);
    bool recordSighting(const QString& wrongText, const QString& correctText, const std::optional<QString>& context,
                        bool isExplicit);

    std::unique_ptr<SqliteDatabase> m_dbWriter;
    Clock m_clock;
    bool m_readOnly;
};
