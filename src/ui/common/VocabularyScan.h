#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Scans a folder for vocabulary terms on a worker thread and hands the terms
// back on the main thread, so that reading a large folder never holds up the
// push-to-talk key. One scan at a time; a scan whose object is gone before it
// ends is dropped.
class VocabularyScan final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VocabularyScan)

public:
    using Scanner = std::function<QStringList(const QString& folder)>;

    // The importer's scan of ".md" and ".txt" files unless told otherwise.
    explicit VocabularyScan(QObject* parent = nullptr);
    explicit VocabularyScan(Scanner scanner, QObject* parent = nullptr);
    ~VocabularyScan() override;

    bool isWorking() const { return m_isWorking; }
    // False, and nothing started, while a scan runs.
    bool start(const QString& folder);

signals:
    void isWorkingChanged(bool working);
    // The terms in the importer's order; isWorking is already false.
    void finished(const QStringList& terms);

private:
    void deliver(const QStringList& terms);

    Scanner m_scanner;
    bool m_isWorking = false;
};
