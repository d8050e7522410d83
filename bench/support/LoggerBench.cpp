// Logger costs as callers and the disk see them. Run from a Release build:
//   build/release/bench/support/support_bench
// The log goes to a temporary data folder, never the user's.
#include "LogWriter.h"
#include "Logger.h"
#include "Utils.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QString subPath = QStringLiteral("Harlune\\Padmist");

// Points XDG_DATA_HOME at a fresh folder for the process's lifetime.
QString benchDataHome() {
    static QTemporaryDir dir;
    static const bool set = qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    (void)set;
    return dir.path();
}

void BM_DebugDisabledType(benchmark::State& state) {
    const QString type = QStringLiteral("BenchDisabled");
    const QString text = QStringLiteral("a debug line that is never written");
    TLogger::registerLogType(type, QStringLiteral("Bench"), false);
    // A registry of the program's size, so the look-up is not in an unusually small table.
    for (const char* key : {"USBDeviceConnected", "USBDeviceRemoved", "DeviceManagerLogType",
                            "SerialDebugLogging", "LogTypeUpdateSessions", "LogTypeHTTPSessions"})
        TLogger::registerLogType(QString::fromLatin1(key), QStringLiteral("x"), false);
    for (auto _ : state)
        TLogger::debug(type, text);
}
BENCHMARK(BM_DebugDisabledType);

// Per-call latency of info() while three threads log at once and the writer drains the queue.
std::mutex samplesLock;
std::vector<double> samples;

void BM_InfoThreeThreads(benchmark::State& state) {
    if (state.thread_index() == 0) {
        benchDataHome();
        TLogger::close();
        QFile::remove(getAppDataPath(subPath) + QStringLiteral("diagnostic.log"));
        TLogger::open(subPath);
        std::lock_guard guard(samplesLock);
        samples.clear();
    }
    const QString text = QStringLiteral("Received summary from COM7: name=Room 12, battery=87");
    std::vector<double> mine;
    mine.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TLogger::info(text);
        const auto end = std::chrono::steady_clock::now();
        mine.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    {
        std::lock_guard guard(samplesLock);
        samples.insert(samples.end(), mine.begin(), mine.end());
    }
    // The harness joins the threads before the first one returns from here only after all have
    // finished the loop, so the numbers are computed on thread 0 once everything is in.
    if (state.thread_index() == 0) {
        // Wait for the other threads to hand in their samples.
        for (;;) {
            {
                std::lock_guard guard(samplesLock);
                if (samples.size() >= static_cast<size_t>(state.iterations()) * 3)
                    break;
            }
            std::this_thread::yield();
        }
        std::lock_guard guard(samplesLock);
        std::sort(samples.begin(), samples.end());
        state.counters["median_ns"] = samples[samples.size() / 2];
        state.counters["p99_ns"] = samples[samples.size() * 99 / 100];
        TLogger::close();
    }
}
BENCHMARK(BM_InfoThreeThreads)->Threads(3)->UseRealTime()->Iterations(200000);

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Lines per second that the writer thread puts into the file, each line flushed on its own.
void BM_WriterThroughput(benchmark::State& state) {
    benchDataHome();
    const QString text = QStringLiteral("Received summary from COM7: name=Room 12, battery=87");
    const qint64 lines = state.range(0);
    double processCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TLogger::close();
        const QString file = getAppDataPath(subPath) + QStringLiteral("diagnostic.log");
        QFile::remove(file);
        TLogger::open(subPath);
        const qint64 lineSize =
            TLogWriter::formatLine(TLogEntry{std::chrono::system_clock::now(), 'I', text}).size();
        const qint64 expected = 3 + lines * lineSize;
        state.ResumeTiming();
        const double cpuStart = processCpuSeconds();
        for (qint64 i = 0; i < lines; ++i)
            TLogger::info(text);
        while (getFileSize(file) < expected)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        processCpu += processCpuSeconds() - cpuStart;
    }
    TLogger::close();
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines * state.iterations()), benchmark::Counter::kIsRate);
    // On a busy machine the writer, at the lowest priority, waits for the processor; this figure is
    // what it manages per second of processor time it gets (callers' queuing included).
    state.counters["lines_per_cpu_s"] = static_cast<double>(lines * state.iterations()) / processCpu;
}
BENCHMARK(BM_WriterThroughput)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
