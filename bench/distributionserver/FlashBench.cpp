// Unpaced flashing rate: a 256 KiB image through the library's four calls, over a pseudo-terminal, to a
// SLIP TFTP client standing in for the loader. Target: at least 1 MiB/s.

#include "DistributionServer.h"
#include "SlipTftpClient.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

using namespace testing_support;

namespace {

void BM_FlashImageOverPty(benchmark::State& state) {
    const auto blockSize = std::to_string(state.range(0));
    const auto window = std::to_string(state.range(1));
    const auto image = testImage(256 * 1024, 21);
    TempFolder served;
    TempFolder bus;
    PtyPair pty;
    served.write("5081_T_AB_1_23.bin.uld", image);
    setenv("PADMIST_VIRTUAL_BUS", bus.path().c_str(), 1);
    {
        std::ofstream dev(bus.path() / "COM3.dev");
        dev << "PNPDeviceID=USB\\VID_23DC&PID_5081\\B\nName=B\nDeviceID=COM3\nDevicePath=" << pty.slaveName << "\n";
    }
    wSDS_Server_Control(WSDS_SERVER_START, served.path().c_str(), nullptr);
    SlipTftpClient client(pty.master);
    for (auto _ : state) {
        pwsdsSession_t s = wSDS_Session_Start("com:COM3:9600:N81", 0);
        const auto d = client.download("5081_T_AB_1_23.bin.uld",
                                       {{"tsize", "0"}, {"blksize", blockSize}, {"windowsize", window}});
        if (!d.ok || d.data != image) {
            state.SkipWithError("transfer failed");
            break;
        }
        // The library notices the last acknowledgement a moment after the client sent it.
        uint32_t st = wSDS_Session_Status(s);
        while (st == WSDS_STATE_WAITING || st == WSDS_STATE_TRANSFERRING)
            st = wSDS_Session_Status(s);
        wSDS_Session_Stop(s);
        if (st != WSDS_STATE_SUCCEEDED) {
            state.SkipWithError("session did not succeed");
            break;
        }
    }
    wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr);
    unsetenv("PADMIST_VIRTUAL_BUS");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}

} // namespace

BENCHMARK(BM_FlashImageOverPty)
    ->ArgNames({"blksize", "window"})
    ->Args({512, 1})
    ->Args({1024, 4})
    ->Args({8192, 1})
    ->Args({8192, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
