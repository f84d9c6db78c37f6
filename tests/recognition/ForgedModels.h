#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// The models forged for these tests at build time (paths compiled in), and
// what each one says.
namespace ForgedModels {

inline const QString greetingText = QStringLiteral("Hallo Welt, grüße aus Köln.");
inline const QString deployText = QStringLiteral("Wir deployen heute nach Kubernetes.");

inline QString greeting() { return QStringLiteral(TALVINKO_FORGED_GREETING); }
inline QString deploy() { return QStringLiteral(TALVINKO_FORGED_DEPLOY); }
inline QString blank() { return QStringLiteral(TALVINKO_FORGED_BLANK); }

// Parakeet TDT models: the greeting as the library gives it ("ss" for "ß")
// and as the engine spells it; the deploy one is quantised to q8_0 and says
// deployText; the silent one says nothing, the marker one only "[Musik]".
inline const QString parakeetGreetingText = QStringLiteral("Grüsse aus der Strasse in Passau.");
inline const QString parakeetGreetingSpelled = QStringLiteral("Grüße aus der Straße in Passau.");
inline QString parakeetGreeting() { return QStringLiteral(TALVINKO_FORGED_PARAKEET_GREETING); }
inline QString parakeetDeploy() { return QStringLiteral(TALVINKO_FORGED_PARAKEET_DEPLOY); }
inline QString parakeetSilent() { return QStringLiteral(TALVINKO_FORGED_PARAKEET_SILENT); }
inline QString parakeetMarker() { return QStringLiteral(TALVINKO_FORGED_PARAKEET_MARKER); }

// What the tests play to them: a quiet square wave at 16 kHz (a forged model
// says its text whatever it hears).
inline std::vector<float> audio(double seconds)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.1f * static_cast<float>((i % 64) < 32 ? 1 : -1);
    return samples;
}

// Terms a dictation's vocabulary might hold; they change nothing a forged
// model says.
inline const QStringList vocabulary{QStringLiteral("Kubernetes"), QStringLiteral("Docker")};

// Puts a forged model into a models folder under the name of a real one.
inline void install(const QString& forged, const QString& target)
{
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(forged, target)) << qPrintable(forged) << " -> " << qPrintable(target);
}

} // namespace ForgedModels
