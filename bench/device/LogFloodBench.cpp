// The diagnostic log while a microphone floods the link with noise (padmist-micsim --flood, the same
// fault as its "flood on" command), with the program's own intervals and logging settings: how large the
// log grows and how much CPU the program spends.
//
//   log_flood_bench [seconds] [--serial-logging]      seconds of flood, default 60
//
// The program side (monitor, device manager, serial link, logger) runs in this process, the microphone
// in a process of its own, and the log in a data folder of its own. Prints one line of figures; the exit
// status is 1 when a log file was ever seen above the limit.

#include "CommsMod.h"
#include "DeviceMgr.h"
#include "DeviceTestSupport.h"
#include "LogWriter.h"
#include "Logger.h"
#include "TestFolder.h"
#include "VirtualBusPortSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

qint64 sizeOf(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 60;
    bool serialLogging = false;
    for (const QString& arg : app.arguments().mid(1)) {
        bool number = false;
        const int value = arg.toInt(&number);
        if (number && value > 0)
            seconds = value;
        else if (arg == QLatin1String("--serial-logging"))
            serialLogging = true;
        else {
            std::fprintf(stderr, "usage: log_flood_bench [seconds] [--serial-logging]\n");
            return 2;
        }
    }

    ScopedDataHome home;
    TLogger::open(QStringLiteral("Harlune\\Padmist"));
    TLogger::enable(LogTypes::SerialDebugLogging, serialLogging);
    const QString log = home.path() + QStringLiteral("/Harlune/Padmist/diagnostic.log");
    const QString previous = log + QStringLiteral(".1");

    TestBus bus;
    auto source = std::make_shared<TVirtualBusPortSource>(bus.path());
    TUSBSerialDeviceMonitor monitor(source);
    TDeviceManager manager(monitor, source);
    manager.Start();

    QProcess mic;
    mic.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mic.setStandardOutputFile(QProcess::nullDevice());
    mic.start(QStringLiteral(MICSIM_EXECUTABLE),
              {QStringLiteral("--bus"), bus.path(), QStringLiteral("--port"), QStringLiteral("7"),
               QStringLiteral("--flood"), QStringLiteral("--quiet")});
    if (!mic.waitForStarted(5000)) {
        std::fprintf(stderr, "padmist-micsim does not start\n");
        return 2;
    }

    // Sampled while the flood runs: a file above the limit between two samples of 100 ms would still be
    // above it at the next one, as nothing but rotation makes a log smaller.
    qint64 largest = 0;
    QTimer sampler;
    sampler.setInterval(100);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        largest = std::max({largest, sizeOf(log), sizeOf(previous)});
    });
    sampler.start();
    const double cpu0 = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The program's own kind of loop, asleep while nothing happens.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = processCpuSeconds() - cpu0;
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    sampler.stop();

    mic.terminate();
    mic.waitForFinished(5000);
    manager.Stop();
    TLogger::close(); // the writer empties its queue first
    largest = std::max({largest, sizeOf(log), sizeOf(previous)});

    const qint64 limit = TLogWriter::defaultMaxBytes;
    std::printf("flood %d s, serial logging %s: diagnostic.log %lld bytes, diagnostic.log.1 %lld bytes, "
                "largest file seen %lld bytes (limit %lld), CPU %.1f%% of one core (%.1f s)\n",
                seconds, serialLogging ? "on" : "off", static_cast<long long>(sizeOf(log)),
                static_cast<long long>(sizeOf(previous)), static_cast<long long>(largest),
                static_cast<long long>(limit), elapsed > 0 ? 100.0 * cpu / elapsed : 0.0, cpu);
    return largest > limit ? 1 : 0;
}
