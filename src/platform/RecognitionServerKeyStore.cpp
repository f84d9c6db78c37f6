#include "RecognitionServerKeyStore.h"

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Talvinko");
const QString kKey = QStringLiteral("recognition-server-api-key");

QString storeProblem(const QKeychain::Job& job)
{
    return QStringLiteral("Der Schlüsselbund des Desktops ist nicht erreichbar (%1). Der API-Schlüssel gilt nur, "
                          "bis Talvinko beendet wird.")
        .arg(job.errorString());
}

} // namespace

RecognitionServerKeyStore::RecognitionServerKeyStore(QObject* parent)
    : QObject(parent)
{
}

void RecognitionServerKeyStore::read(ReadHandler handler)
{
    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setKey(kKey);
    connect(job, &QKeychain::Job::finished, this, [handler = std::move(handler)](QKeychain::Job* finished) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        if (read->error() == QKeychain::NoError)
            handler(read->textData(), {});
        else if (read->error() == QKeychain::EntryNotFound)
            handler({}, {});
        else
            handler({}, storeProblem(*read));
    });
    job->start();
}

void RecognitionServerKeyStore::write(const QString& key, WriteHandler handler)
{
    QKeychain::Job* job = nullptr;
    if (key.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(kService, this);
    } else {
        auto* write = new QKeychain::WritePasswordJob(kService, this);
        write->setTextData(key);
        job = write;
    }
    job->setKey(kKey);
    connect(job, &QKeychain::Job::finished, this, [handler = std::move(handler), deleting = key.isEmpty()](
                                                      QKeychain::Job* finished) {
        const bool done = finished->error() == QKeychain::NoError
            || (deleting && finished->error() == QKeychain::EntryNotFound);
        handler(done ? QString() : storeProblem(*finished));
    });
    job->start();
}
