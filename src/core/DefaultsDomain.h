#pragma once

#include <QString>
#include <QVariant>

// A persistent key-value domain of typed values, like a user-defaults suite.
// Values keep their type: bool, qlonglong, qulonglong, double or QString
// (anything else a stored file holds comes back as list or map). An absent
// key reads as an invalid QVariant.
class DefaultsDomain {
public:
    virtual ~DefaultsDomain() = default;

    virtual QVariant object(const QString& key) const = 0;
    virtual void setObject(const QString& key, const QVariant& value) = 0;
    virtual void removeObject(const QString& key) = 0;
};
