#include "CorrectionStore.h"

#include "DatabaseDate.h"
#include "SqliteDatabase.h"
#include "core/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <limits>

namespace {
std::optional<qint64> optionalId(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

Correction correctionFromRow(const QVariantMap& row)
{
    Correction c;
    c.id = optionalId(row.value(QStringLiteral("id")));
    c.wrongText = row.value(QStringLiteral("wrongText")).toString();
    c.correctText = row.value(QStringLiteral("correctText")).toString();
    c.frequency = row.value(QStringLiteral("frequency")).toLongLong();
    c.confidence = row.value(QStringLiteral("confidence")).toDouble();
    const QVariant context = row.value(QStringLiteral("context"));
    if (!context.isNull())
        c.context = context.toString();
    c.createdAt = DatabaseDate::fromValue(row.value(QStringLiteral("createdAt")));
    c.updatedAt = DatabaseDate::fromValue(row.value(QStringLiteral("updatedAt")));
    c.isExplicit = row.value(QStringLiteral("explicit")).toLongLong() != 0;
    return c;
}

VocabularyEntry vocabularyEntryFromRow(const QVariantMap& row)
{
    return {optionalId(row.value(QStringLiteral("id"))), row.value(QStringLiteral("term")).toString(),
            DatabaseDate::fromValue(row.value(QStringLiteral("createdAt")))};
}

QVariant contextValue(const std::optional<QString>& context) { return context ? QVariant(*context) : QVariant(); }

std::vector<SqliteDatabase::Migration> migrations()
{
    return {
        {QStringLiteral("v1_create_corrections"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS corrections ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "wrongText TEXT NOT NULL, "
                        "correctText TEXT NOT NULL, "
                        "frequency INTEGER NOT NULL DEFAULT 1, "
                        "confidence DOUBLE NOT NULL DEFAULT 0, "
                        "context TEXT, "
                        "createdAt DATETIME NOT NULL, "
                        "updatedAt DATETIME NOT NULL, "
                        "UNIQUE (wrongText, correctText))")},
        {QStringLiteral("v1_create_vocabulary"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS vocabulary ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "term TEXT NOT NULL UNIQUE, "
                        "createdAt DATETIME NOT NULL)")},
        // Pairs from the correction popup apply at once; files written before
        // read as all detected.
        {QStringLiteral("v2_mark_explicit_corrections"),
         QStringLiteral("ALTER TABLE corrections ADD COLUMN explicit INTEGER NOT NULL DEFAULT 0")},
        // Past dictations, written before their injection starts.
        {QStringLiteral("v2_create_dictations"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS dictations ("
                        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "createdAt DATETIME NOT NULL, "
                        "application TEXT, "
                        "text TEXT NOT NULL, "
                        "rawText TEXT NOT NULL, "
                        "delivery TEXT NOT NULL DEFAULT 'pending')")},
    };
}
} // namespace

CorrectionStore::CorrectionStore(std::unique_ptr<SqliteDatabase> db, Clock clock, bool readOnly)
    : m_dbWriter(std::move(db))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_readOnly(readOnly)
{
}

CorrectionStore::~CorrectionStore() = default;

QString CorrectionStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Talvinko/corrections.sqlite");
}

std::unique_ptr<CorrectionStore> CorrectionStore::open(QString* error, Clock clock)
{
    return openAt(defaultPath(), error, std::move(clock));
}

std::unique_ptr<CorrectionStore> CorrectionStore::openAt(const QString& path, QString* error, Clock clock)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (path.isEmpty() || !QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create the folder ") + folder;
        return nullptr;
    }
    auto db = SqliteDatabase::open(path, error);
    if (!db)
        return nullptr;
    QStringList unknown = db->appliedMigrations();
    for (const SqliteDatabase::Migration& m : migrations())
        unknown.removeAll(m.identifier);
    if (!unknown.isEmpty()) {
        // Its tables may have changed in ways this version cannot write
        // correctly; reading what it can is the most that is safe.
        db = SqliteDatabase::openReadOnly(path, error);
        if (!db)
            return nullptr;
        qCInfo(lcAppState).noquote() << "[Talvinko] Learning paused: the correction database" << path
                                     << "was written by a newer version (" + unknown.join(QStringLiteral(", "))
                + QStringLiteral("); it is only read");
        return std::unique_ptr<CorrectionStore>(new CorrectionStore(std::move(db), std::move(clock), true));
    }
    if (!db->migrate(migrations(), error))
        return nullptr;
    return std::unique_ptr<CorrectionStore>(new CorrectionStore(std::move(db), std::move(clock), false));
}

void CorrectionStore::setBusyTimeout(std::chrono::milliseconds timeout) { m_dbWriter->setBusyTimeout(timeout); }

double CorrectionStore::confidenceFor(qint64 frequency) { return 1.0 - 1.0 / (double(frequency) * 0.5 + 1.0); }

bool CorrectionStore::addCorrection(const QString& wrongText, const QString& correctText,
                                    const std::optional<QString>& context)
{
    return recordSighting(wrongText, correctText, context, false);
}

bool CorrectionStore::addExplicitCorrection(const QString& wrongText, const QString& correctText)
{
    return recordSighting(wrongText, correctText, std::nullopt, true);
}

bool CorrectionStore::recordSighting(const QString& wrongText, const QString& correctText,
                                     const std::optional<QString>& context, bool isExplicit)
{
    // An empty wrong text would match everywhere in the normaliser.
    if (wrongText.isEmpty() || correctText.isEmpty() || wrongText == correctText)
        return true;
    if (m_readOnly)
        return false;
    const QString now = DatabaseDate::toText(m_clock());
    QString error;
    const bool committed = m_dbWriter->transaction([&](SqliteDatabase& db) {
        const auto rows = db.query(QStringLiteral("SELECT * FROM corrections WHERE wrongText = ? AND correctText = ?"),
                                   {wrongText, correctText});
        if (!rows)
            return false;
        if (rows->empty()) {
            return db.execute(QStringLiteral("INSERT INTO corrections (wrongText, correctText, frequency, "
                                             "confidence, context, createdAt, updatedAt, explicit) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                              {wrongText, correctText, qint64(1), isExplicit ? 1.0 : confidenceFor(1),
                               contextValue(context), now, now, isExplicit});
        }
        Correction c = correctionFromRow(rows->front());
        if (c.frequency < std::numeric_limits<qint64>::max())
            ++c.frequency;
        c.isExplicit = c.isExplicit || isExplicit;
        c.confidence = c.isExplicit ? 1.0 : confidenceFor(c.frequency);
        if (context)
            c.context = context;
        return db.execute(QStringLiteral("UPDATE corrections SET wrongText = ?, correctText = ?, frequency = ?, "
                                         "confidence = ?, context = ?, createdAt = ?, updatedAt = ?, explicit = ? "
                                         "WHERE id = ?"),
                          {c.wrongText, c.correctText, c.frequency, c.confidence, contextValue(c.context),
                           rows->front().value(QStringLiteral("createdAt")), now, c.isExplicit, *c.id});
    }, &error);
    if (!committed) {
        qCWarning(lcAppState).noquote() << "[Talvinko] Could not record the correction:" << error;
        return false;
    }
    emit correctionsChanged();
    return true;
}

std::optional<QList<Correction>> CorrectionStore::readCorrections(const QString& sql, const QVariantList& parameters)
{
    std::optional<QList<Correction>> result;
    m_dbWriter->transaction([&](SqliteDatabase& db) {
        const auto rows = db.query(sql, parameters);
        if (!rows)
            return false;
        QList<Correction> list;
        list.reserve(qsizetype(rows->size()));
        for (const QVariantMap& row : *rows)
            list.append(correctionFromRow(row));
        result = std::move(list);
        return true;
    });
    return result;
}

std::optional<QList<Correction>> CorrectionStore::corrections(double minConfidence)
{
    return readCorrections(
        QStringLiteral("SELECT * FROM corrections WHERE confidence >= ? ORDER BY confidence DESC, id"),
        {minConfidence});
}

std::optional<QList<Correction>> CorrectionStore::allCorrections()
{
    return readCorrections(QStringLiteral("SELECT * FROM corrections ORDER BY id"), {});
}

bool CorrectionStore::addVocabularyTerm(const QString& term)
{
    const QString now = DatabaseDate::toText(m_clock());
    return m_dbWriter->transaction([&](SqliteDatabase& db) {
        const auto rows = db.query(QStringLiteral("SELECT id FROM vocabulary WHERE term = ?"), {term});
        if (!rows)
            return false;
        if (!rows->empty())
            return true;
        return db.execute(QStringLiteral("INSERT INTO vocabulary (term, createdAt) VALUES (?, ?)"), {term, now});
    });
}

bool CorrectionStore::addVocabularyTerms(const QStringList& terms)
{
    const QString now = DatabaseDate::toText(m_clock());
    return m_dbWriter->transaction([&](SqliteDatabase& db) {
        for (const QString& term : terms) {
            const auto rows = db.query(QStringLiteral("SELECT id FROM vocabulary WHERE term = ?"), {term});
            if (!rows)
                return false;
            if (rows->empty()
                && !db.execute(QStringLiteral("INSERT INTO vocabulary (term, createdAt) VALUES (?, ?)"), {term, now}))
                return false;
        }
        return true;
    });
}

bool CorrectionStore::removeAllCorrections()
{
    const bool committed = m_dbWriter->transaction(
        [&](SqliteDatabase& db) { return db.execute(QStringLiteral("DELETE FROM corrections"), {}); });
    if (committed)
        emit correctionsChanged();
    return committed;
}

bool CorrectionStore::removeCorrection(qint64 id)
{
    const bool committed = m_dbWriter->transaction([&](SqliteDatabase& db) {
        return db.execute(QStringLiteral("DELETE FROM corrections WHERE id = ?"), {id});
    });
    if (committed)
        emit correctionsChanged();
    return committed;
}

bool CorrectionStore::removeVocabularyTerm(const QString& term)
{
    return m_dbWriter->transaction([&](SqliteDatabase& db) {
        return db.execute(QStringLiteral("DELETE FROM vocabulary WHERE term = ?"), {term});
    });
}

std::optional<QStringList> CorrectionStore::allVocabularyTerms()
{
    std::optional<QStringList> result;
    m_dbWriter->transaction([&](SqliteDatabase& db) {
        // Without the ORDER BY, SQLite may walk the unique index on term.
        const auto rows = db.query(QStringLiteral("SELECT * FROM vocabulary ORDER BY id"));
        if (!rows)
            return false;
        QStringList terms;
        for (const QVariantMap& row : *rows)
            terms << vocabularyEntryFromRow(row).term;
        result = std::move(terms);
        return true;
    });
    return result;
}

QStringList CorrectionStore::appliedMigrations() { return m_dbWriter->appliedMigrations(); }

QStringList CorrectionStore::knownMigrations()
{
    QStringList ids;
    for (const SqliteDatabase::Migration& m : migrations())
        ids << m.identifier;
    return ids;
}
