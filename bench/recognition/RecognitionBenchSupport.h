#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

// What the recognition benchmarks share: the test clip, the command-line
// tools' timings, medians and memory.
namespace RecognitionBenchSupport {

// Writes a 16-bit mono 16 kHz WAV of a gliding tone of the given length and
// returns the same samples as floats, exactly as the command-line tools read
// them back.
std::vector<float> writeWav(const QString& path, double seconds);

// Runs one of whisper.cpp's command-line tools (in this process's
// environment unless given another) and returns its recognition time in
// milliseconds: its printed "total time" minus its "load time", so neither
// the process start nor the model load counts. Its standard output, trimmed,
// goes to *text.
double runTool(const QString& program, const QStringList& arguments, QString* text,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

double median(std::vector<double> values);
double millisecondsSince(std::chrono::steady_clock::time_point start);

// This process's resident memory (VmRSS) in MiB.
double residentMiB();

} // namespace RecognitionBenchSupport
