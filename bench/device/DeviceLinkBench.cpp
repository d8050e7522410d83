// Device-link figures against the simulator (padmist-micsim in a process of its own, steered through
// its control FIFO) on a real pseudo-terminal and the virtual bus, with the program's own intervals
// (200 ms monitor pass, 50 ms serial poll, 60 s summary poll).
//
// Plug-in latency and idle CPU run in both modes side by side: /0 polls as before change events
// (monitor passes on the 200 ms timer, serial port read every 50 ms), /1 is the default (a pass as soon
// as the bus folder changes, the port read when data arrives, the 200 ms pass as a fallback).
//
// Durations can be shortened for a quick run:
//   PADMIST_BENCH_IDLE_SECONDS   idle CPU window            (default 60)
//   PADMIST_BENCH_PLUG_SECONDS   plug/unplug every second   (default 600)
//   PADMIST_BENCH_FLOOD_SECONDS  noise flood                (default 30)

#include "DeviceMgr.h"
#include "DeviceTestSupport.h"
#include "VirtualBusPortSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

int envSeconds(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Context switches of every thread of this process so far: each is the end of a wait, so their rate
// is the process's wake-ups per second.
long long contextSwitches() {
    long long total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return total;
}

double percentile(const std::vector<double>& sorted, int p) {
    const size_t at = std::min(sorted.size() - 1, (sorted.size() * static_cast<size_t>(p) + 99) / 100 - 1);
    return sorted[at];
}

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// padmist-micsim on the given bus, unplugged at first, steered through a control FIFO.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const QString& busFolder) : fifoPath(busFolder + QStringLiteral("/.bench.ctl")) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(MICSIM_EXECUTABLE),
                      {QStringLiteral("--bus"), busFolder, QStringLiteral("--control"), fifoPath,
                       QStringLiteral("--port"), QStringLiteral("7"), QStringLiteral("--unplugged"),
                       QStringLiteral("--quiet")});
        if (!process.waitForStarted(5000))
            throw std::runtime_error("padmist-micsim does not start");
        // The FIFO opens for writing once the simulator reads it.
        waitUntil([&] {
            control = ::open(fifoPath.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return control >= 0;
        }, 10000);
        if (control < 0)
            throw std::runtime_error("padmist-micsim's control FIFO does not open");
    }
    ~SimulatorProcess() {
        command("quit");
        ::close(control);
        if (!process.waitForFinished(5000))
            process.kill();
    }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    void command(const QByteArray& line) {
        const QByteArray text = line + '\n';
        if (::write(control, text.constData(), static_cast<size_t>(text.size())) != text.size())
            throw std::runtime_error("cannot write to padmist-micsim");
    }

    // What the simulator has written so far (the pseudo-terminal takes nearly all of it).
    qint64 bytesWritten() const {
        QFile io(QStringLiteral("/proc/%1/io").arg(process.processId()));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("wchar:"))
                return line.mid(6).trimmed().toLongLong();
        return -1;
    }

private:
    QString fifoPath;
    QProcess process;
    int control = -1;
};

struct Counts : IDeviceManagerListener, IDeviceManagerConnectionListener {
    void deviceInfoChanged() override {}
    void deviceSummaryReceived() override { ++summaries; }
    void deviceConnected(bool) override {}
    void deviceConnectedWithError() override {}
    void deviceRemoved() override { ++removals; }
    int summaries = 0;
    int removals = 0;
};

// One manager over its own monitor and bus, with the default intervals; change events and reading on
// arrival unless `events` is false.
struct Rig {
    explicit Rig(bool events = true)
        : source(std::make_shared<TVirtualBusPortSource>(bus.path())), monitor(source),
          manager(monitor, source) {
        monitor.setChangeEvents(events);
        manager.comms()->setReadOnArrival(events);
        manager.addListener(&counts);
        manager.addConnectionListener(&counts);
        manager.Start();
    }
    ~Rig() { manager.Stop(); }
    LogView log; // the log goes to a data folder of its own
    TestBus bus;
    std::shared_ptr<TVirtualBusPortSource> source;
    TUSBSerialDeviceMonitor monitor;
    TDeviceManager manager;
    Counts counts;
};

void BM_PlugInToSummary(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    SimulatorProcess mic(rig.bus.path());
    std::vector<double> samples;
    int round = 0;
    for (auto _ : state) {
        // A user plugs in at any moment of the monitor's 200 ms cycle, not right after a pass (which
        // is where the previous round's removal leaves us): spread the plug-in over the cycle.
        runEventsFor((round++ * 37) % 200);
        const int before = rig.counts.summaries;
        QElapsedTimer t;
        t.start();
        mic.command("plug");
        waitUntil([&] { return rig.counts.summaries > before; }, 5000);
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        const int removed = rig.counts.removals;
        mic.command("unplug");
        waitUntil([&] { return rig.counts.removals > removed; }, 5000);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p95_ms"] = percentile(samples, 95);
    state.counters["max_ms"] = samples.back();
    state.counters["min_ms"] = samples.front();
}
BENCHMARK(BM_PlugInToSummary)
    ->ArgName("events")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_IdleCpuOneMicrophone(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    SimulatorProcess mic(rig.bus.path());
    mic.command("plug");
    waitUntil([&] { return rig.counts.summaries > 0; }, 5000);
    const int seconds = envSeconds("PADMIST_BENCH_IDLE_SECONDS", 60);
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const long long switches0 = contextSwitches();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec(); // the real event loop: monitor passes, serial poll, summary poll
        const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
        const double cpuPercent = 100.0 * (processCpuSeconds() - cpu0) / elapsed;
        state.counters["cpu_percent_of_one_core"] = cpuPercent;
        state.counters["wakeups_per_s"] = static_cast<double>(contextSwitches() - switches0) / elapsed;
        state.counters["seconds"] = seconds;
        state.counters["summaries"] = rig.counts.summaries;
    }
}
BENCHMARK(BM_IdleCpuOneMicrophone)
    ->ArgName("events")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_PlugUnplugMemory(benchmark::State& state) {
    Rig rig;
    SimulatorProcess mic(rig.bus.path());
    const int seconds = envSeconds("PADMIST_BENCH_PLUG_SECONDS", 600);
    const int firstMinute = std::min(60, seconds / 2);
    for (auto _ : state) {
        long rssAfterFirstMinute = 0;
        long peak = 0;
        QElapsedTimer wall;
        wall.start();
        int plugs = 0;
        for (int s = 0; s < seconds; ++s) {
            if (s % 2 == 0) {
                mic.command("plug");
                ++plugs;
            } else {
                mic.command("unplug");
            }
            waitUntil([&] { return wall.elapsed() >= (s + 1) * 1000LL; }, 2000);
            if (s + 1 == firstMinute)
                rssAfterFirstMinute = residentKiB();
            if (s + 1 > firstMinute)
                peak = std::max(peak, residentKiB());
        }
        state.counters["plugs"] = plugs;
        state.counters["summaries"] = rig.counts.summaries;
        state.counters["rss_after_first_minute_kib"] = static_cast<double>(rssAfterFirstMinute);
        state.counters["rss_peak_after_kib"] = static_cast<double>(peak);
        state.counters["rss_end_kib"] = static_cast<double>(residentKiB());
        state.counters["growth_kib"] = static_cast<double>(peak - rssAfterFirstMinute);
    }
}
BENCHMARK(BM_PlugUnplugMemory)->Iterations(1)->Unit(benchmark::kSecond);

// Largest and 99th-percentile gap between the ticks of a 10 ms main-thread timer over `ms`, with RSS
// peak; tells how promptly the main thread serves events meanwhile.
struct LoopFigures {
    qint64 worstGapMs = 0;
    qint64 p99GapMs = 0;
    long peakRssKiB = 0;
};

LoopFigures watchLoop(int ms) {
    LoopFigures f;
    std::vector<qint64> gaps;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        gaps.push_back(sinceTick.restart());
        f.peakRssKiB = std::max(f.peakRssKiB, residentKiB());
    });
    ticker.start();
    QTimer::singleShot(ms, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty()) {
        f.worstGapMs = gaps.back();
        f.p99GapMs = gaps[gaps.size() * 99 / 100];
    }
    return f;
}

void BM_NoiseFlood(benchmark::State& state) {
    Rig rig;
    SimulatorProcess mic(rig.bus.path());
    mic.command("plug");
    waitUntil([&] { return rig.counts.summaries > 0; }, 5000);
    const int seconds = envSeconds("PADMIST_BENCH_FLOOD_SECONDS", 30);
    for (auto _ : state) {
        // The same watch without the flood: what the machine itself adds to the gaps.
        const LoopFigures quiet = watchLoop(5000);
        const long rss0 = residentKiB();
        const qint64 written0 = mic.bytesWritten();
        mic.command("flood on");
        const LoopFigures flood = watchLoop(seconds * 1000);
        mic.command("flood off");
        state.counters["flooded_kib"] = static_cast<double>(mic.bytesWritten() - written0) / 1024.0;
        state.counters["worst_gap_ms"] = static_cast<double>(flood.worstGapMs);
        state.counters["p99_gap_ms"] = static_cast<double>(flood.p99GapMs);
        state.counters["quiet_worst_gap_ms"] = static_cast<double>(quiet.worstGapMs);
        state.counters["quiet_p99_gap_ms"] = static_cast<double>(quiet.p99GapMs);
        state.counters["rss_growth_kib"] = static_cast<double>(flood.peakRssKiB - rss0);
    }
}
BENCHMARK(BM_NoiseFlood)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
