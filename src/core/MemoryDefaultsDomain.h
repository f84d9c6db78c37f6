#pragma once

#include "DefaultsDomain.h"

#include <QHash>

#include <functional>
#include <utility>

// A domain that lives only as long as the process: the fallback when the
// settings file cannot be used, so the app still runs with its defaults.
// `changed` (optional) hears of every change, none of which is kept.
class MemoryDefaultsDomain final : public DefaultsDomain {
public:
    explicit MemoryDefaultsDomain(std::function<void()> changed = {})
        : m_changed(std::move(changed))
    {
    }

    QVariant object(const QString& key) const override { return m_values.value(key); }
    void setObject(const QString& key, const QVariant& value) override
    {
        m_values.insert(key, value);
        notify();
    }
    void removeObject(const QString& key) override
    {
        m_values.remove(key);
        notify();
    }

private:
    void notify() const
    {
        if (m_changed)
            m_changed();
    }

    QHash<QString, QVariant> m_values;
    std::function<void()> m_changed;
};
