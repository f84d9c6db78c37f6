#include "RecognitionBenchSupport.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace RecognitionBenchSupport {

namespace {

    constexpr int kSampleRate = 16000;

    void appendLE(QByteArray& out, std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    }

} // namespace

std::vector<float> writeWav(const QString& path, double seconds)
{
    const int count = static_cast<int>(seconds * kSampleRate);
    QByteArray pcm;
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const auto value
            = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * (200.0 + 100.0 * t) * t));
        appendLE(pcm, static_cast<std::uint16_t>(value), 2);
        samples.push_back(static_cast<float>(value) / 32768.0f);
    }
    QByteArray wav("RIFF");
    appendLE(wav, static_cast<std::uint32_t>(36 + pcm.size()), 4);
    wav += "WAVEfmt ";
    appendLE(wav, 16, 4);
    appendLE(wav, 1, 2);
    appendLE(wav, 1, 2);
    appendLE(wav, kSampleRate, 4);
    appendLE(wav, kSampleRate * 2, 4);
    appendLE(wav, 2, 2);
    appendLE(wav, 16, 2);
    wav += "data";
    appendLE(wav, static_cast<std::uint32_t>(pcm.size()), 4);
    wav += pcm;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
        qFatal("cannot write %s", qPrintable(path));
    return samples;
}

double runTool(const QString& program, const QStringList& arguments, QString* text,
               const QProcessEnvironment& environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), tool.readAllStandardError().constData());
    *text = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    const QString log = QString::fromUtf8(tool.readAllStandardError());
    const auto timing = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("%1 time =\\s*([0-9.]+) ms").arg(QLatin1String(name)));
        const auto match = re.match(log);
        if (!match.hasMatch())
            qFatal("no %s time in the output of %s", name, qPrintable(program));
        return match.captured(1).toDouble();
    };
    return timing("total") - timing("load");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    const QRegularExpression re(QStringLiteral("^VmRSS:\\s*(\\d+) kB"), QRegularExpression::MultilineOption);
    const auto match = re.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0.0;
}

} // namespace RecognitionBenchSupport
