// main() of the benchmark programs: Google Benchmark inside a Qt application
// (a QApplication where the program links Qt Widgets, for the clipboard).
#include <benchmark/benchmark.h>

#ifdef TALVINKO_BENCH_GUI
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QCoreApplication>
using BenchApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
