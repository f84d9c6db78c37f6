// main() of bench_recognition: like the other benchmarks', after the fresh
// start with passive OpenMP waiting that the program's own main makes.
#include "recognition/OpenMpWaitPolicy.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    OpenMpWaitPolicy::ensurePassive(argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
