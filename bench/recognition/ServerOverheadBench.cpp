// bench_recognition_server: the wait from the key's release to the text,
// through whisper.cpp's whisper-server on loopback against the local engine,
// with the same forged model of tiny's dimensions and the same threads, in
// the same run. The difference is what the server route costs (WAV, HTTP,
// the server's own decoding of the file); the goal is at most 50 ms.
#include "recognition/OpenMpWaitPolicy.h"
#include "recognition/RoutedRecognizer.h"
#include "recognition/SpeechEngine.h"
#include "recognition/WhisperBridge.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kModel = QStringLiteral(TALVINKO_BENCH_MODEL_TINY);

// Three seconds of a quiet square wave, like a short dictation.
std::vector<float> dictation()
{
    std::vector<float> samples(3 * 16000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.1f * ((i % 64) < 32 ? 1.0f : -1.0f);
    return samples;
}

struct Setup {
    QTemporaryDir folder;
    std::shared_ptr<SpeechEngine> local;
    std::shared_ptr<SpeechEngine> none;
    std::unique_ptr<RoutedRecognizer> server;
    QProcess process;
    quint16 port = 0;

    bool start()
    {
        local = std::make_shared<SpeechEngine>(folder.filePath(QStringLiteral("local")));
        none = std::make_shared<SpeechEngine>(folder.filePath(QStringLiteral("none")));
        local->ensureModelsDirectory();
        if (!QFile::copy(kModel, local->modelPath(WhisperModel::tiny)) || local->loadModel(WhisperModel::tiny))
            return false;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
        probe.close();
        process.start(QStringLiteral(TALVINKO_WHISPER_SERVER),
                      {QStringLiteral("--model"), kModel, QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--port"), QString::number(port), QStringLiteral("--threads"),
                       QString::number(WhisperBridge::threadCount())});
        for (;;) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(-1))
                break;
            if (process.waitForFinished(50) || process.state() == QProcess::NotRunning)
                return false;
        }
        // No local model behind it: every dictation goes through the server.
        server = std::make_unique<RoutedRecognizer>(none);
        server->setServer({.enabled = true,
                           .address = QStringLiteral("http://127.0.0.1:%1").arg(port),
                           .protocol = RecognitionServerProtocol::whisperCpp,
                           .model = {},
                           .certificateFile = {}},
                          {});
        return true;
    }
    ~Setup()
    {
        process.kill();
        process.waitForFinished();
    }
};

Setup* setup = nullptr;

void run(benchmark::State& state, const SpeechRecognizer& recognizer)
{
    const std::vector<float> samples = dictation();
    const QStringList vocabulary{QStringLiteral("Kubernetes"), QStringLiteral("Docker")};
    for (auto _ : state) {
        std::optional<QString> text = recognizer.transcribe(samples, vocabulary);
        if (!text) {
            state.SkipWithError("no text");
            return;
        }
        benchmark::DoNotOptimize(text);
    }
}

void BM_ReleaseToTextLocal(benchmark::State& state) { run(state, *setup->local); }
void BM_ReleaseToTextWhisperServer(benchmark::State& state) { run(state, *setup->server); }

BENCHMARK(BM_ReleaseToTextLocal)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
BENCHMARK(BM_ReleaseToTextWhisperServer)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!QFileInfo::exists(kModel)) {
        std::fprintf(stderr, "%s is missing: cmake --build <tree> --target bench_recognition_model\n",
                     qPrintable(kModel));
        return 1;
    }
    OpenMpWaitPolicy::ensurePassive(argv);
    QCoreApplication app(argc, argv);
    Setup started;
    if (!started.start()) {
        std::fprintf(stderr, "whisper-server or the local engine did not start\n");
        return 1;
    }
    setup = &started;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup = nullptr;
    return 0;
}
