// The settings file as anyone may have left it: opening never crashes or
// hangs, and every file that opens survives one assignment. Reopened, it gives
// the same eleven values, and it is still readable (no copy is set aside).
#include "core/AppSettings.h"
#include "os/linux/JsonFileDefaultsDomain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

auto valuesOf(const AppSettings& s)
{
    // The float by its bits: equal values, not merely equal-comparing ones.
    std::uint32_t sensitivityBits = 0;
    const float sensitivity = s.vadSensitivity();
    std::memcpy(&sensitivityBits, &sensitivity, sizeof sensitivityBits);
    return std::make_tuple(s.whisperModel(), s.autoSendReturn(), s.autoSendDelay(), s.hotkeyCode(),
                           s.hotkeyModifiers(), s.textInjectionMethod(), s.isOnboardingComplete(), sensitivityBits,
                           s.launchAtLogin(), s.restoreTargetApp(), s.recognitionServer());
}

// Assigns one setting its own value; which one depends on the input.
void assignOne(AppSettings& s, std::size_t which)
{
    switch (which % 11) {
    case 0: s.setWhisperModel(s.whisperModel()); break;
    case 1: s.setAutoSendReturn(s.autoSendReturn()); break;
    case 2: s.setAutoSendDelay(s.autoSendDelay()); break;
    case 3: s.setHotkeyCode(s.hotkeyCode()); break;
    case 4: s.setHotkeyModifiers(s.hotkeyModifiers()); break;
    case 5: s.setTextInjectionMethod(s.textInjectionMethod()); break;
    case 6: s.setIsOnboardingComplete(s.isOnboardingComplete()); break;
    case 7: s.setVadSensitivity(s.vadSensitivity()); break;
    case 8: s.setLaunchAtLogin(s.launchAtLogin()); break;
    case 9: s.setRestoreTargetApp(s.restoreTargetApp()); break;
    default: s.setRecognitionServer(s.recognitionServer()); break;
    }
}

qsizetype setAside(const QDir& dir) { return dir.entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).size(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QDir dir(folder.path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    const QString path = dir.filePath(QStringLiteral("com.talvinko.app.json"));
    {
        QFile file(path);
        const auto* bytes = reinterpret_cast<const char*>(data);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes, qint64(size)) != qint64(size))
            std::abort();
    }

    auto domain = JsonFileDefaultsDomain::open(path);
    if (!domain)
        std::abort();
    AppSettings settings(*domain);
    const auto before = valuesOf(settings);
    assignOne(settings, size);
    if (valuesOf(settings) != before)
        std::abort();

    const qsizetype copies = setAside(dir);
    auto reopened = JsonFileDefaultsDomain::open(path);
    if (!reopened || setAside(dir) != copies)
        std::abort();
    if (valuesOf(AppSettings(*reopened)) != before)
        std::abort();
    return 0;
}
