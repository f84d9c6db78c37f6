#include "DefaultsDomainFactory.h"

#include "JsonFileDefaultsDomain.h"
#include "core/Logging.h"
#include "core/MemoryDefaultsDomain.h"

std::unique_ptr<DefaultsDomain> openStandardDefaultsDomain(std::function<void()> changeNotSaved)
{
    const QString path = JsonFileDefaultsDomain::standardPath();
    if (auto domain = JsonFileDefaultsDomain::open(path)) {
        domain->setWriteFailureObserver(std::move(changeNotSaved));
        return domain;
    }
    qCWarning(lcSettings) << "Settings file" << path << "cannot be used; settings last only until quit";
    return std::make_unique<MemoryDefaultsDomain>(std::move(changeNotSaved));
}
