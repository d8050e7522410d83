// The flashing library against the simulated microphone's loader: the microphone is told to load a
// file, comes back as its loader, fetches the key set and the firmware through a session, and reboots
// reporting the new version.

#include "DistributionServer.h"
#include "MicSimProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <poll.h>

using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace {

// Sends a command and gathers the reply for up to limit.
std::string ask(const std::string& path, const std::string& command, std::chrono::milliseconds limit) {
    // The descriptor is non-blocking, so the reply is gathered by polling. A port that does not
    // open, a short write or silence until the limit all give an empty string.
    const int fd = openRaw(path);
    if (fd < 0)
        return {};
    std::string reply;
    if (write(fd, command.data(), command.size()) == static_cast<ssize_t>(command.size())) {
        const auto deadline = Clock::now() + limit;
        char buf[512];
        // Once "summary=" has arrived, only a CRLF after it ends the loop, so a field list cut
        // between two reads is completed. Without it, npos + 1 wraps to 0 and any CRLF ends the
        // loop.
        while (Clock::now() < deadline && reply.find("\r\n", reply.find("summary=") + 1) == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            // Waiting in slices of 50 ms lets the loop recheck its deadline while the device is
            // silent.
            if (poll(&p, 1, 50) > 0) {
                const ssize_t n = read(fd, buf, sizeof buf);
                if (n > 0)
                    reply.append(buf, static_cast<size_t>(n));
            }
        }
    }
    close(fd);
    return reply;
}

// Fields count from 1: with "summary=a,b,1.20" and a line end, index 3 drops "a," and "b," and
// returns "1.20". Too few fields or no "summary=" give an empty string, which fails a caller's
// comparison.
std::string summaryField(const std::string& reply, int index) {
    const size_t start = reply.find("summary=");
    if (start == std::string::npos)
        return {};
    // The 8 is the length of "summary=". If no line end follows, the count computed from npos is
    // still huge and substr stops at the end of the reply.
    std::string rest = reply.substr(start + 8, reply.find_first_of("\r\n", start) - start - 8);
    for (int i = 1; i < index; ++i) {
        const size_t comma = rest.find(',');
        if (comma == std::string::npos)
            return {};
        rest = rest.substr(comma + 1);
    }
    return rest.substr(0, rest.find(','));
}

// Loader options: none (tsize only, as a plain loader asks), and a larger block with a window.
class LoaderEndToEnd : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(LoaderEndToEnd, FlashesTheSimulatedMicrophone) {
    TempFolder bus;
    TempFolder served;
    const std::string firmware = "5081_T_AB_1_30.bin.uld";
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/keyset1.txt", served.file("keyset1.txt"));
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/" + firmware, served.file(firmware));
    // The file name, the --port value and the session's COM name must all carry the same number.
    const auto devFile = bus.path() / "COM3.dev";

    // Declared after the folders, so it is destroyed first: the child is ended and reaped while
    // they still exist, even when an ASSERT leaves the test early.
    Simulator sim(MICSIM_EXE);
    std::vector<std::string> args{"--bus", bus.path().string(), "--port", "3", "--firmware", "1.20",
                                  "--loader-delay", "200", "--reboot-delay", "200", "--quiet"};
    args.insert(args.end(), GetParam().begin(), GetParam().end());
    ASSERT_TRUE(sim.start(args));
    ASSERT_TRUE(waitFor([&] { return devicePath(devFile).has_value(); }, std::chrono::seconds(10)));
    // The old version is checked first, so that 1.30 at the end can only come from the update.
    EXPECT_EQ(summaryField(ask(*devicePath(devFile), "summary\r", std::chrono::seconds(3)), 3), "1.20");

    ASSERT_TRUE(sendUloadAndWaitForLoader(devFile, firmware));

    // The bus folder has to be named before the session starts, because the library finds COM3
    // through it.
    setenv("PADMIST_VIRTUAL_BUS", bus.path().c_str(), 1);
    ASSERT_EQ(wSDS_Server_Control(WSDS_SERVER_START, served.path().c_str(), served.file("winsds.log").c_str()), 1u);
    pwsdsSession_t session = wSDS_Session_Start("com:COM3:9600:N81", 0);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->sessionState, WSDS_STATE_WAITING);
    uint32_t state = session->sessionState;
    // The result of the wait is not needed: after a time-out, state still holds a running value
    // and the check below fails. WAITING does not end the wait, since the session also reports it
    // between the key set and the firmware.
    waitFor([&] {
        state = wSDS_Session_Status(session);
        return state != WSDS_STATE_WAITING && state != WSDS_STATE_TRANSFERRING;
    }, std::chrono::seconds(30));
    EXPECT_EQ(state, WSDS_STATE_SUCCEEDED) << session->statusText;
    // The total is the size of the firmware alone, without the key set fetched before it.
    EXPECT_EQ(session->progressTotal, static_cast<int32_t>(std::filesystem::file_size(served.file(firmware))));
    EXPECT_EQ(session->progressDone, session->progressTotal);
    EXPECT_EQ(wSDS_Session_Stop(session), 1u);
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr), 1u);
    unsetenv("PADMIST_VIRTUAL_BUS");

    // After its reboot the microphone reports the new version.
    std::string version;
    // The device file is looked up anew in each round because it can be missing during the reboot.
    // An empty answer just leads to another try.
    waitFor([&] {
        const auto path = devicePath(devFile);
        if (path)
            version = summaryField(ask(*path, "summary\r", std::chrono::milliseconds(500)), 3);
        return version == "1.30";
    }, std::chrono::seconds(15));
    EXPECT_EQ(version, "1.30");
}

TEST(LoaderEndToEndFailure, ImageWithoutSignatureIsRefusedByTheLoader) {
    TempFolder bus;
    TempFolder served;
    const std::string firmware = "5081_T_AB_9_9.bin.uld";
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/keyset1.txt", served.file("keyset1.txt"));
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/invalid/" + firmware, served.file(firmware));
    const auto devFile = bus.path() / "COM4.dev";
    Simulator sim(MICSIM_EXE);
    ASSERT_TRUE(sim.start({"--bus", bus.path().string(), "--port", "4", "--loader-delay", "200", "--quiet"}));
    ASSERT_TRUE(waitFor([&] { return devicePath(devFile).has_value(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(sendUloadAndWaitForLoader(devFile, firmware));

    setenv("PADMIST_VIRTUAL_BUS", bus.path().c_str(), 1);
    // A null log path is accepted; this run writes no log.
    ASSERT_EQ(wSDS_Server_Control(WSDS_SERVER_START, served.path().c_str(), nullptr), 1u);
    pwsdsSession_t session = wSDS_Session_Start("com:COM4:9600:N81", 0);
    ASSERT_NE(session, nullptr);
    uint32_t state = session->sessionState;
    waitFor([&] {
        state = wSDS_Session_Status(session);
        return state != WSDS_STATE_WAITING && state != WSDS_STATE_TRANSFERRING;
    }, std::chrono::seconds(30));
    // The loader's error packet ends the session as a failure, not a success.
    EXPECT_EQ(state, WSDS_STATE_PROTOCOL_ERROR) << session->statusText;
    // A failed session must still be stopped, and its status text is read before that.
    EXPECT_EQ(wSDS_Session_Stop(session), 1u);
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr), 1u);
    unsetenv("PADMIST_VIRTUAL_BUS");
}

// The returned names end the test names, as in "FlashesTheSimulatedMicrophone/Plain", so each
// parameter set needs its own.
INSTANTIATE_TEST_SUITE_P(Options, LoaderEndToEnd,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"--blksize", "1024", "--windowsize", "4"}),
                         [](const auto& info) { return info.param.empty() ? "Plain" : "Windowed"; });

} // namespace
