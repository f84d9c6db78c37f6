#include "AppSettings.h"
#include "os/linux/DefaultsDomainFactory.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvinko"));

    const auto defaults = openStandardDefaultsDomain();
    AppSettings settings(*defaults);

    QTextStream(stdout) << "Talvinko: settings read (model " << WhisperModels::rawValue(settings.whisperModel())
                        << "). Dictation is still being built; nothing else runs yet.\n";
    return 0;
}
