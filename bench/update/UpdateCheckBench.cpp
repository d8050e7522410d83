// The start-up update check against a web server on this machine: the list request alone, and the
// list plus the download of a 256 KiB firmware file. Target: a whole check within 200 ms.
// Reading a service list of many malformed names and one valid one. Target: 40 000 names well under a
// second.
#include "TestFolder.h"
#include "TestHttpServer.h"
#include "UpdateCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

void runCheck(benchmark::State& state, bool download) {
    ScopedDataHome home;
    TestHttpServer server;
    const QByteArray image = QByteArray("usec") + QByteArray(256 * 1024 - 4, 'f');
    server.set("/updates/firmware/lst", {200, "5081_T_AB_1_1.bin.uld 5081_T_AB_2_7.bin.uld"});
    server.set("/updates/firmware/get/5081_T_AB_2_7.bin.uld", {200, image});
    const QString folder = TUpdateCheck::dataFolder();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(folder + QStringLiteral("5081_T_AB_2_7.bin.uld"));
        TUpdateCheck check;
        bool done = false;
        QObject::connect(&check, &TUpdateCheck::checkDone, [&] { done = true; });
        if (!download)
            check.setMicrophoneFirmware(THLVersionNumber(9, 0)); // a newer microphone: no download
        state.ResumeTiming();
        check.startServerCheck(server.baseUrl());
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        check.scanLocalFirmware();
        if (download && check.localFirmwareVersion.major != 2)
            state.SkipWithError("firmware not downloaded");
    }
    state.SetBytesProcessed(download ? state.iterations() * image.size() : 0);
}

void BM_UpdateCheckListOnly(benchmark::State& state) { runCheck(state, false); }
void BM_UpdateCheckWithDownload(benchmark::State& state) { runCheck(state, true); }

void BM_ReadServerList(benchmark::State& state) {
    QByteArray list;
    for (int i = 0; i < state.range(0) - 1; ++i)
        list += "5081_T_AB_9_" + QByteArray::number(i) + ".bin.uldx\n";
    list += "5081_T_AB_1_30.bin.uld\n";
    for (auto _ : state) {
        const TUpdateCheck::TServerChoice choice = TUpdateCheck::readServerList(list);
        if (choice.fileName != QStringLiteral("5081_T_AB_1_30.bin.uld"))
            state.SkipWithError("the valid name was not chosen");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ReadServerList)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateCheckListOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdateCheckWithDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
