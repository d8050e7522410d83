// CPU of the program while it shows a connected, charging microphone (the battery animation steps
// every 500 ms). The microphone is padmist-micsim in a process of its own, so only the program's work
// is counted. Counter cpu_percent: process CPU time over wall time, in percent of one core.
#include "DeviceAccess.h"
#include "MainFrm.h"
#include "VirtualBusPortSource.h"
#include "ui_MainFrm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <utility>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop, sleeping while nothing happens, as the program's own loop does.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_ChargingMicrophoneShown(benchmark::State& state) {
    QTemporaryDir data;
    QTemporaryDir bus;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // The window's update check needs the key set file (else it stops with a message); no service answers.
    QDir().mkpath(data.path() + QStringLiteral("/Harlune/Padmist"));
    for (const auto& [name, content] : {std::pair{"keyset1.txt", QByteArray("keys")},
                                        std::pair{"options.ini", QByteArray("[General]\r\nharluneServerURL=http://127.0.0.1:1/\r\n")}}) {
        QFile file(data.path() + QStringLiteral("/Harlune/Padmist/") + QString::fromLatin1(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    auto source = std::make_shared<TVirtualBusPortSource>(bus.path());
    TUSBSerialDeviceMonitor monitor(source);
    TDeviceManager manager(monitor, source);
    useDeviceManager(&manager, &monitor);
    {
        TMainForm window(TMainForm::TStartOptions{false, false});
        window.show();
        QProcess microphone;
        microphone.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        microphone.setStandardOutputFile(QProcess::nullDevice());
        microphone.start(QStringLiteral(MICSIM_EXECUTABLE),
                         {QStringLiteral("--bus"), bus.path(), QStringLiteral("--battery"), QStringLiteral("64"),
                          QStringLiteral("--quiet")});
        QElapsedTimer wait;
        wait.start();
        while (!window.ui().batteryMeter->IsCharging() && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!window.ui().batteryMeter->IsCharging())
            state.SkipWithError("the microphone was not shown");
        double cpu = 0;
        double wall = 0;
        for (auto _ : state) {
            const double cpuStart = cpuSeconds();
            QElapsedTimer timer;
            timer.start();
            runFor(5000);
            cpu += cpuSeconds() - cpuStart;
            wall += double(timer.elapsed()) / 1000.0;
        }
        state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
        window.close();
        microphone.terminate();
        microphone.waitForFinished(5000);
    }
    useDeviceManager(nullptr, nullptr);
}

BENCHMARK(BM_ChargingMicrophoneShown)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
