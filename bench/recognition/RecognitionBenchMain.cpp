// main() of bench_recognition: like the other benchmarks', after the fresh
// start with passive OpenMP waiting that the program's own main makes.
#include "recognition/OpenMpWaitPolicy.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // The forged models and whisper.cpp's tools come from their own target.
    for (const char* file : {TALVINKO_BENCH_MODEL_TINY, TALVINKO_BENCH_MODEL_BASE, TALVINKO_BENCH_MODEL_SMALL,
                             TALVINKO_BENCH_MODEL_MEDIUM, TALVINKO_BENCH_PARAKEET_Q8_0, TALVINKO_BENCH_PARAKEET_Q4_0,
                             TALVINKO_WHISPER_CLI, TALVINKO_PARAKEET_CLI}) {
        if (!QFileInfo::exists(QString::fromUtf8(file))) {
            std::fprintf(stderr, "%s is missing: cmake --build <tree> --target bench_recognition_models\n", file);
            return 1;
        }
    }
    OpenMpWaitPolicy::ensurePassive(argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
