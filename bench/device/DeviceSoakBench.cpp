// Soak of the device link: plug/unplug cycles against padmist-micsim processes (one to three microphones
// at once, replies split into random chunks with gaps, late replies, noise bursts), with every summary the
// device manager reports checked against the state of the simulator it serves.
//
// Several rigs run side by side, each a bus folder of its own with a monitor, a manager and three
// simulators, all on this process's main thread (the monitors' threads aside). A cycle plugs a random
// set of the rig's simulators, waits for a summary, sometimes replaces replies by noise for a while, may
// unplug down to one (which must then be served) and unplugs everything.
//
//   device_soak_bench [--cycles N] [--rigs R] [--seed S]
//   PADMIST_SOAK_CYCLES=N (default 1000)
//
// Prints one summary line; the exit status is 1 when a target is missed: no wrong value, no expected
// summary missing, resident memory after the warm-up growing by at most 1 MiB, no stall of the main
// thread's event loop over 1 s.

#include "DeviceMgr.h"
#include "DeviceTestSupport.h"
#include "MicState.h"
#include "VirtualBusPortSource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// Intervals of the program side: shorter polls and time-outs than the program's, so that a cycle is
// quick; the line-end gap stays at its default.
constexpr int pollIntervalMs = 200;
constexpr int responseTimeoutMs = 2000;
// Longest wait for a summary that must come, and for the removals to be noticed.
constexpr int summaryDeadlineMs = 8000;
constexpr int removalDeadlineMs = 5000;
constexpr long rssGrowthLimitKiB = 1024;
constexpr qint64 stallLimitMs = 1000;

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// The main thread's lateness over the last two seconds and the system's load, printed with a wrong
// value: a cut reply on a machine that stalled the bench (or a simulator) past the gap is told apart from
// one on a quiet machine.
struct RecentLateness {
    QElapsedTimer clock;
    std::vector<std::pair<qint64, qint64>> ticks; // time, lateness

    void add(qint64 latenessMs) {
        const qint64 now = clock.elapsed();
        ticks.emplace_back(now, latenessMs);
        std::erase_if(ticks, [now](const auto& t) { return t.first < now - 2000; });
    }
    QString describe() const {
        qint64 worst = 0;
        for (const auto& t : ticks)
            worst = std::max(worst, t.second);
        QFile loadAverage(QStringLiteral("/proc/loadavg"));
        const QString load = loadAverage.open(QIODevice::ReadOnly)
                                 ? QString::fromLatin1(loadAverage.readAll().split(' ').value(0))
                                 : QStringLiteral("?");
        return QStringLiteral("main loop up to %1 ms late in the last 2 s, load average %2")
            .arg(worst)
            .arg(load);
    }
};

RecentLateness& recentLateness() {
    static RecentLateness watch;
    return watch;
}

// padmist-micsim with values of its own, unplugged at first, steered through a control FIFO.
class Simulator {
public:
    Simulator(const QString& busFolder, int port, const MicValues& values) : port(port), values(values) {
        const QString tag = QStringLiteral("COM") + QString::number(port);
        fifoPath = busFolder + QStringLiteral("/.soak-") + tag + QStringLiteral(".ctl");
        statePath = busFolder + QStringLiteral("/.soak-") + tag + QStringLiteral(".state");
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(MICSIM_EXECUTABLE),
                      {QStringLiteral("--bus"),        busFolder,
                       QStringLiteral("--control"),    fifoPath,
                       QStringLiteral("--state"),      statePath,
                       QStringLiteral("--port"),       QString::number(port),
                       QStringLiteral("--vendor"),     values.vendorId,
                       QStringLiteral("--product"),    values.productId,
                       QStringLiteral("--name"),       values.name,
                       QStringLiteral("--serial"),     values.serialNumber,
                       QStringLiteral("--firmware"),   values.firmwareVersion,
                       QStringLiteral("--channel1"),   QString::number(values.channel1),
                       QStringLiteral("--channel2"),   QString::number(values.channel2),
                       QStringLiteral("--talk-range"), QString::number(values.talkRange),
                       QStringLiteral("--battery"),    QString::number(values.battery),
                       QStringLiteral("--unplugged"),  QStringLiteral("--quiet")});
        if (!process.waitForStarted(5000))
            throw std::runtime_error("padmist-micsim does not start");
        // The FIFO opens for writing once the simulator reads it.
        waitUntil(
            [&] {
                control = ::open(fifoPath.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return control >= 0;
            },
            10000);
        if (control < 0)
            throw std::runtime_error("padmist-micsim's control FIFO does not open");
    }
    ~Simulator() {
        command("quit");
        ::close(control);
        if (!process.waitForFinished(5000))
            process.kill();
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    void command(const QByteArray& line) {
        const QByteArray text = line + '\n';
        if (::write(control, text.constData(), static_cast<size_t>(text.size())) != text.size())
            throw std::runtime_error("cannot write to padmist-micsim");
    }

    // What the simulator holds now, from its state file.
    bool readState(MicValues& out) const {
        out = MicValues{};
        return MicState::load(statePath, out);
    }

    const int port;
    const MicValues values; // what it was given; its state file must agree
    QString describeFaults; // the fault settings of the current cycle, for reports
    bool plugged = false;

private:
    QString fifoPath;
    QString statePath;
    QProcess process;
    int control = -1;
};

struct Totals {
    int cyclesStarted = 0;
    int cyclesDone = 0;
    int summaries = 0;
    int wrongValues = 0;
    int missed = 0; // a summary that had to come did not, or removals were not noticed
    int reportsLeft = 20;
};

class Rig : public IDeviceManagerListener, public IDeviceManagerConnectionListener {
public:
    static constexpr int simulatorCount = 3;

    Rig(int index, Totals& totals, int cycleLimit, quint64 seed)
        : index(index), totals(totals), cycleLimit(cycleLimit), random(seed),
          source(std::make_shared<TVirtualBusPortSource>(bus.path())), monitor(source),
          manager(monitor, source) {
        manager.setPollInterval(pollIntervalMs);
        manager.setResponseTimeout(responseTimeoutMs);
        manager.addListener(this);
        manager.addConnectionListener(this);
        for (int s = 0; s < simulatorCount; ++s) {
            // Every value differs from every other simulator's, in all rigs; one name needs quoting.
            const int n = index * simulatorCount + s;
            MicValues v;
            v.name = s == 1 ? QStringLiteral("Soak \"%1\", mic %2").arg(index).arg(s)
                            : QStringLiteral("Soak %1-%2").arg(index).arg(s);
            v.serialNumber = QStringLiteral("SK%1").arg(50810000 + n);
            v.firmwareVersion = QStringLiteral("%1.%2").arg(1 + n / 50).arg(10 + n % 50);
            v.channel1 = n;
            v.channel2 = 100 + n;
            v.talkRange = 1000 + n;
            v.battery = 99 - n; // two digits: a reply cut inside the last field shows
            const auto& identity = TDeviceManager::microphoneIdentities[static_cast<size_t>(n) % 4];
            v.vendorId = QString::fromLatin1(identity.first);
            v.productId = QString::fromLatin1(identity.second);
            simulators.push_back(std::make_unique<Simulator>(bus.path(), 3 + s, v));
            // The control FIFO opens before the simulator has written its state.
            MicValues stored;
            if (!waitUntil([&] { return simulators.back()->readState(stored) && stored == v; }, 10000))
                throw std::runtime_error("padmist-micsim's state file does not hold the values given");
        }
        QObject::connect(&stepTimer, &QTimer::timeout, [this] { step(); });
    }
    void start() {
        manager.Start();
        stepTimer.start(5);
    }
    ~Rig() override { manager.Stop(); }

    bool finished() const { return phase == Phase::Finished; }

    void deviceInfoChanged() override {}
    void deviceSummaryReceived() override { check(); }
    void deviceConnected(bool) override {}
    void deviceConnectedWithError() override {}
    void deviceRemoved() override {}

private:
    enum class Phase {
        Idle,
        Plugging,
        AwaitFirst,
        Dwell,
        Noise,
        AwaitAfterNoise,
        Reducing,
        AwaitRemaining,
        AwaitGone,
        Finished
    };

    int pick(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(random); }
    qint64 now() const { return clock.elapsed(); }

    Simulator* servedSimulator() {
        const TUSBSerialDeviceInfo* device = manager.currentDevice();
        if (!device)
            return nullptr;
        for (auto& sim : simulators)
            if (sim->port == device->portNumber())
                return sim.get();
        return nullptr;
    }

    void report(const QString& text) {
        if (totals.reportsLeft-- > 0)
            err() << "rig " << index << ": " << text << Qt::endl;
    }

    // Every value the manager reports at a summary against the served simulator's state.
    void check() {
        ++summaries;
        ++totals.summaries;
        Simulator* sim = servedSimulator();
        MicValues held;
        if (!sim || !sim->readState(held)) {
            totals.wrongValues += 7;
            report(QStringLiteral("summary with no simulator served"));
            return;
        }
        // The one left of several counts as served once the monitor has seen the others go.
        if (manager.numConnectedMics() == 1)
            lastServedAlonePort = sim->port;
        const QString got[7] = {manager.name(),
                                manager.serialNumber(),
                                manager.firmwareVersion(),
                                QString::number(manager.channel1()),
                                QString::number(manager.channel2()),
                                QString::number(manager.talkRange()),
                                QString::number(manager.battery())};
        const QString want[7] = {held.name,
                                 held.serialNumber,
                                 held.firmwareVersion,
                                 QString::number(held.channel1),
                                 QString::number(held.channel2),
                                 QString::number(held.talkRange),
                                 QString::number(held.battery)};
        static const char* const keys[7] = {"name",     "serial",    "firmware", "channel1",
                                            "channel2", "talkRange", "battery"};
        for (int i = 0; i < 7; ++i) {
            if (got[i] != want[i]) {
                ++totals.wrongValues;
                report(QStringLiteral("COM%1 %2: reported \"%3\", holds \"%4\" (%5; %6)")
                           .arg(sim->port)
                           .arg(QLatin1String(keys[i]), got[i], want[i], sim->describeFaults,
                                recentLateness().describe()));
            }
        }
    }

    void enter(Phase next, qint64 deadlineMs = 0) {
        phase = next;
        phaseStart = now();
        deadline = deadlineMs > 0 ? now() + deadlineMs : 0;
        mark = summaries;
    }
    bool overdue() const { return deadline > 0 && now() > deadline; }

    void miss(const QString& what) {
        ++totals.missed;
        const TUSBSerialDeviceInfo* device = manager.currentDevice();
        report(what +
               QStringLiteral(" (cycle %1; serving %2, %3 present, port %4, polling %5, awaiting %6)")
                   .arg(cycle)
                   .arg(device ? QStringLiteral("COM%1").arg(device->portNumber()) : QStringLiteral("none"))
                   .arg(manager.numConnectedMics())
                   .arg(manager.comms() && manager.comms()->isConnected() ? QStringLiteral("open")
                                                                          : QStringLiteral("closed"))
                   .arg(manager.isPolling())
                   .arg(manager.isAwaitingSummary()));
    }

    void startCycle() {
        if (totals.cyclesStarted >= cycleLimit) {
            enter(Phase::Finished);
            stepTimer.stop();
            return;
        }
        cycle = ++totals.cyclesStarted;
        std::vector<int> order{0, 1, 2};
        std::shuffle(order.begin(), order.end(), random);
        order.resize(static_cast<size_t>(pick(1, simulatorCount)));
        plugOrder.clear();
        for (int s : order) {
            Simulator& sim = *simulators[static_cast<size_t>(s)];
            // Chunk sizes 1-20 for the whole reply (the last size would repeat), gaps 0-80 ms, replies
            // up to 150 ms late.
            QStringList sizes;
            for (int total = 0; total < 80;) {
                const int size = pick(1, 20);
                sizes.append(QString::number(size));
                total += size;
            }
            const int gap = pick(0, 80);
            const int delay = pick(0, 3) == 0 ? 0 : pick(1, 150);
            sim.describeFaults =
                QStringLiteral("chunks %1, gap %2 ms, delay %3 ms").arg(sizes.join(u',')).arg(gap).arg(delay);
            sim.command("noise off");
            sim.command("chunks " + sizes.join(u',').toLatin1() + ' ' + QByteArray::number(gap));
            sim.command("delay " + QByteArray::number(delay));
            // Several at once, or one after another within a monitor pass or two.
            plugOrder.push_back({s, pick(0, 2) == 0 ? 0 : pick(0, 400)});
        }
        std::sort(plugOrder.begin(), plugOrder.end(), [](auto a, auto b) { return a.second < b.second; });
        enter(Phase::Plugging);
    }

    std::vector<Simulator*> pluggedSimulators() {
        std::vector<Simulator*> out;
        for (auto& sim : simulators)
            if (sim->plugged)
                out.push_back(sim.get());
        return out;
    }

    void unplug(Simulator& sim) {
        sim.command("unplug");
        sim.plugged = false;
    }

    void step() {
        switch (phase) {
        case Phase::Idle:
            startCycle();
            break;
        case Phase::Plugging:
            while (!plugOrder.empty() && now() - phaseStart >= plugOrder.front().second) {
                Simulator& sim = *simulators[static_cast<size_t>(plugOrder.front().first)];
                sim.command("plug");
                sim.plugged = true;
                plugOrder.erase(plugOrder.begin());
            }
            if (plugOrder.empty())
                enter(Phase::AwaitFirst, summaryDeadlineMs);
            break;
        case Phase::AwaitFirst:
            if (summaries > mark) {
                extraSummaries = pick(0, 2);
                enter(Phase::Dwell, summaryDeadlineMs);
                if (pick(0, 9) < 3) {
                    // A noise burst: every reply of the plugged microphones is random bytes for a while.
                    for (Simulator* sim : pluggedSimulators())
                        sim->command("noise on");
                    noiseUntil = now() + pick(200, 1500);
                    enter(Phase::Noise);
                }
            } else if (overdue()) {
                miss(QStringLiteral("no summary after plugging in"));
                enter(Phase::Reducing);
            }
            break;
        case Phase::Noise:
            if (now() >= noiseUntil) {
                for (Simulator* sim : pluggedSimulators())
                    sim->command("noise off");
                enter(Phase::AwaitAfterNoise, summaryDeadlineMs + responseTimeoutMs);
            }
            break;
        case Phase::Dwell:
        case Phase::AwaitAfterNoise:
            if (summaries > mark + (phase == Phase::Dwell ? extraSummaries - 1 : 0)) {
                enter(Phase::Reducing);
            } else if (overdue()) {
                miss(phase == Phase::Dwell ? QStringLiteral("polling stopped")
                                           : QStringLiteral("no summary after a noise burst"));
                enter(Phase::Reducing);
            }
            break;
        case Phase::Reducing: {
            std::vector<Simulator*> plugged = pluggedSimulators();
            if (plugged.size() >= 2 && pick(0, 1) == 0) {
                // Down to one, which must be served without being plugged in again.
                std::shuffle(plugged.begin(), plugged.end(), random);
                remaining = plugged.front();
                for (size_t i = 1; i < plugged.size(); ++i)
                    unplug(*plugged[i]);
                lastServedAlonePort = 0;
                enter(Phase::AwaitRemaining, summaryDeadlineMs);
            } else {
                for (Simulator* sim : plugged)
                    unplug(*sim);
                enter(Phase::AwaitGone, removalDeadlineMs);
            }
            break;
        }
        case Phase::AwaitRemaining:
            if (lastServedAlonePort == remaining->port) {
                unplug(*remaining);
                enter(Phase::AwaitGone, removalDeadlineMs);
            } else if (overdue()) {
                miss(QStringLiteral("the microphone left (COM%1) is not served").arg(remaining->port));
                unplug(*remaining);
                enter(Phase::AwaitGone, removalDeadlineMs);
            }
            break;
        case Phase::AwaitGone:
            if (!manager.currentDevice() && manager.numConnectedMics() == 0) {
                ++totals.cyclesDone;
                enter(Phase::Idle);
            } else if (overdue()) {
                miss(QStringLiteral("removals not noticed"));
                ++totals.cyclesDone;
                enter(Phase::Idle);
            }
            break;
        case Phase::Finished:
            break;
        }
    }

    const int index;
    Totals& totals;
    const int cycleLimit;
    std::mt19937_64 random;
    TestBus bus;
    std::shared_ptr<TVirtualBusPortSource> source;
    TUSBSerialDeviceMonitor monitor;
    TDeviceManager manager;
    std::vector<std::unique_ptr<Simulator>> simulators;
    QTimer stepTimer;
    QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();

    Phase phase = Phase::Idle;
    qint64 phaseStart = 0;
    qint64 deadline = 0;
    qint64 noiseUntil = 0;
    int cycle = 0;
    int summaries = 0;
    int mark = 0;
    int extraSummaries = 0;
    int lastServedAlonePort = 0;
    Simulator* remaining = nullptr;
    std::vector<std::pair<int, int>> plugOrder; // simulator, milliseconds after the cycle's start
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plug/unplug soak of the device link against padmist-micsim."));
    parser.addHelpOption();
    const QCommandLineOption cyclesOpt(
        QStringLiteral("cycles"),
        QStringLiteral("Plug/unplug cycles (default $PADMIST_SOAK_CYCLES or 1000)."), QStringLiteral("n"));
    const QCommandLineOption rigsOpt(QStringLiteral("rigs"), QStringLiteral("Rigs side by side (default 4)."),
                                     QStringLiteral("n"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"),
                                     QStringLiteral("Random seed (default: from the clock)."),
                                     QStringLiteral("n"));
    parser.addOptions({cyclesOpt, rigsOpt, seedOpt});
    parser.process(app);

    bool ok = false;
    int cycles = qEnvironmentVariableIntValue("PADMIST_SOAK_CYCLES", &ok);
    if (!ok)
        cycles = 1000;
    if (parser.isSet(cyclesOpt))
        cycles = parser.value(cyclesOpt).toInt();
    const int rigCount = parser.isSet(rigsOpt) ? parser.value(rigsOpt).toInt() : 4;
    const quint64 seed = parser.isSet(seedOpt) ? parser.value(seedOpt).toULongLong()
                                               : QRandomGenerator::system()->generate64();
    if (cycles <= 0 || rigCount <= 0) {
        err() << "cycles and rigs must be positive" << Qt::endl;
        return 2;
    }
    err() << "seed " << seed << ", " << rigCount << " rigs" << Qt::endl;

    LogView log; // the diagnostic log goes to a data folder of its own
    Totals totals;
    // Memory is compared from the end of a warm-up: the first cycles fill caches and pools for good.
    const int warmUpCycles = std::max(1, std::min(50, cycles / 10));
    long rssAfterWarmUp = -1;
    long rssPeak = 0;
    qint64 longestStallMs = 0;
    QElapsedTimer run;
    run.start();

    std::vector<std::unique_ptr<Rig>> rigs;
    for (int i = 0; i < rigCount; ++i)
        rigs.push_back(std::make_unique<Rig>(i, totals, cycles, seed + static_cast<quint64>(i) * 7919));
    for (auto& rig : rigs)
        rig->start();

    // The main thread's responsiveness: how late a 10 ms timer is at its worst.
    QElapsedTimer sinceTick;
    sinceTick.start();
    recentLateness().clock.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    int lastProgress = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 lateness = sinceTick.restart() - 10;
        longestStallMs = std::max(longestStallMs, lateness);
        recentLateness().add(lateness);
        if (rssAfterWarmUp < 0 && totals.cyclesDone >= warmUpCycles)
            rssAfterWarmUp = residentKiB();
        if (rssAfterWarmUp >= 0)
            rssPeak = std::max(rssPeak, residentKiB());
        if (totals.cyclesDone >= lastProgress + 100) {
            lastProgress = totals.cyclesDone - totals.cyclesDone % 100;
            err() << totals.cyclesDone << " cycles, " << totals.summaries << " summaries, "
                  << totals.wrongValues << " wrong values, " << run.elapsed() / 1000 << " s" << Qt::endl;
        }
        if (std::all_of(rigs.begin(), rigs.end(), [](const auto& rig) { return rig->finished(); }))
            QCoreApplication::quit();
    });
    ticker.start();
    QCoreApplication::exec();
    ticker.stop();
    // Settle: every port closed, nothing in flight.
    runEventsFor(500);
    const long rssEnd = residentKiB();
    const qint64 seconds = run.elapsed() / 1000;
    rigs.clear();

    const long growth = rssEnd - rssAfterWarmUp;
    const bool pass = totals.wrongValues == 0 && totals.missed == 0 && growth <= rssGrowthLimitKiB &&
                      longestStallMs <= stallLimitMs;
    std::printf("device soak: cycles=%d summaries_checked=%d wrong_values=%d missed=%d rss_growth_kib=%ld "
                "(peak %+ld, after %d warm-up cycles) longest_stall_ms=%lld run_s=%lld targets: wrong 0, "
                "missed 0, growth <= %ld KiB, stall <= %lld ms -> %s\n",
                totals.cyclesDone, totals.summaries, totals.wrongValues, totals.missed, growth,
                rssPeak - rssAfterWarmUp, warmUpCycles, static_cast<long long>(longestStallMs),
                static_cast<long long>(seconds), rssGrowthLimitKiB, static_cast<long long>(stallLimitMs),
                pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
