// Test helper: assigns settings to the JSON domain at argv[1] in an endless
// loop, so a test can kill it at any moment of a rewrite.
#include "core/AppSettings.h"
#include "os/linux/JsonFileDefaultsDomain.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto domain = JsonFileDefaultsDomain::open(QString::fromLocal8Bit(argv[1]));
    if (!domain)
        return 1;
    AppSettings settings(*domain);
    settings.setAutoSendDelay(0);
    std::puts("writing");
    std::fflush(stdout);
    for (std::int64_t i = 1;; ++i) {
        settings.setAutoSendDelay(i);
        settings.setWhisperModel(i % 2 ? WhisperModel::tiny : WhisperModel::largeTurbo);
        settings.setVadSensitivity(float(i % 100) / 100.0f);
    }
}
