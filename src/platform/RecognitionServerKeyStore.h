#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The recognition server's API key in the desktop's secret store (Secret
// Service or KWallet through QtKeychain), never in the settings file. Both
// calls return at once; the answer comes later on the calling thread.
class RecognitionServerKeyStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecognitionServerKeyStore)

public:
    // The key, or an empty one when none is stored; problem is a German
    // sentence when the secret store could not be asked.
    using ReadHandler = std::function<void(const QString& key, const QString& problem)>;
    using WriteHandler = std::function<void(const QString& problem)>;

    explicit RecognitionServerKeyStore(QObject* parent = nullptr);

    void read(ReadHandler handler);
    // An empty key removes the stored one.
    void write(const QString& key, WriteHandler handler);
};
