#pragma once

#include "DefaultsDomain.h"

#include <QHash>

// A domain that lives only as long as the process: the fallback when the
// settings file cannot be used, so the app still runs with its defaults.
class MemoryDefaultsDomain final : public DefaultsDomain {
public:
    QVariant object(const QString& key) const override { return m_values.value(key); }
    void setObject(const QString& key, const QVariant& value) override { m_values.insert(key, value); }
    void removeObject(const QString& key) override { m_values.remove(key); }

private:
    QHash<QString, QVariant> m_values;
};
