#include "VocabularyScan.h"

#include "learning/VocabularyImporter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

VocabularyScan::VocabularyScan(QObject* parent)
    : VocabularyScan(&VocabularyImporter::scanDirectory, parent)
{
}

VocabularyScan::VocabularyScan(Scanner scanner, QObject* parent)
    : QObject(parent)
    , m_scanner(std::move(scanner))
{
}

VocabularyScan::~VocabularyScan() = default;

bool VocabularyScan::start(const QString& folder)
{
    if (m_isWorking)
        return false;
    m_isWorking = true;
    emit isWorkingChanged(true);
    QPointer<VocabularyScan> self(this);
    QThreadPool::globalInstance()->start([self, scanner = m_scanner, folder] {
        const QStringList terms = scanner(folder);
        // The application object outlives every scan; the pointer is only
        // read back on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, terms] {
                if (self)
                    self->deliver(terms);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void VocabularyScan::deliver(const QStringList& terms)
{
    m_isWorking = false;
    emit isWorkingChanged(false);
    emit finished(terms);
}
