// Goodput of a flash through the simulated microphone paced at a real line's rate (11,520 bytes/s both
// ways): the 256 KiB image's bytes divided by the time from its request to the last acknowledgement.
// Target: at least 90 % of the line rate.

#include "DistributionServer.h"
#include "MicSimProcess.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace testing_support;

namespace {

constexpr int lineRate = 11520;

void BM_FlashPacedThroughSimulator(benchmark::State& state) {
    const std::string firmware = "5081_T_AB_1_30.bin.uld";
    const auto image = testImage(256 * 1024, 31);
    for (auto _ : state) {
        TempFolder bus;
        TempFolder served;
        served.write("keyset1.txt", {'k', 'e', 'y', '\n'});
        served.write(firmware, image);
        const auto devFile = bus.path() / "COM5.dev";
        Simulator sim(MICSIM_EXE);
        std::vector<std::string> args{"--bus", bus.path().string(), "--port", "5", "--loader-delay", "100",
                                      "--pace", std::to_string(lineRate), "--quiet"};
        if (state.range(0) > 0)
            args.insert(args.end(), {"--blksize", std::to_string(state.range(0)), "--windowsize",
                                     std::to_string(state.range(1))});
        if (!sim.start(args) || !waitFor([&] { return devicePath(devFile).has_value(); }, std::chrono::seconds(10)) ||
            !sendUloadAndWaitForLoader(devFile, firmware)) {
            state.SkipWithError("simulator did not come back as its loader");
            break;
        }
        setenv("PADMIST_VIRTUAL_BUS", bus.path().c_str(), 1);
        wSDS_Server_Control(WSDS_SERVER_START, served.path().c_str(), nullptr);
        pwsdsSession_t session = wSDS_Session_Start("com:COM5:9600:N81", 0);
        // Polled at 5 ms, not spun: a spinning poller would take a core from the line it measures.
        const auto poll = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return wSDS_Session_Status(session);
        };
        uint32_t st = wSDS_Session_Status(session);
        while (st == WSDS_STATE_WAITING)
            st = poll();
        const auto begin = std::chrono::steady_clock::now();
        while (st == WSDS_STATE_TRANSFERRING)
            st = poll();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        wSDS_Session_Stop(session);
        wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr);
        unsetenv("PADMIST_VIRTUAL_BUS");
        if (st != WSDS_STATE_SUCCEEDED) {
            state.SkipWithError("flash did not succeed");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["goodput_of_line"] = static_cast<double>(image.size()) / seconds / lineRate;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}

} // namespace

// blksize 0: the loader asks for no block size (512 bytes, one block per acknowledgement).
BENCHMARK(BM_FlashPacedThroughSimulator)
    ->ArgNames({"blksize", "window"})
    ->Args({0, 0})
    ->Args({1024, 4})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
