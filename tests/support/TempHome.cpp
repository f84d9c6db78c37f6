#include "TempHome.h"

#include <gtest/gtest.h>

TempHome::TempHome()
{
    EXPECT_TRUE(m_dir.isValid());
    const std::map<QByteArray, QString> vars{
        {"HOME", path()},
        {"XDG_CONFIG_HOME", configHome()},
        {"XDG_DATA_HOME", dataHome()},
        {"XDG_CACHE_HOME", path() + QStringLiteral("/cache")},
    };
    for (const auto& [name, value] : vars) {
        m_saved[name] = qEnvironmentVariableIsSet(name.constData())
            ? std::optional<QByteArray>(qgetenv(name.constData()))
            : std::nullopt;
        qputenv(name.constData(), value.toUtf8());
    }
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}
