// The flashing library through its four C calls, as the program uses it: a served folder, a session on
// a COM port of the virtual bus whose device is a pseudo-terminal, and a SLIP TFTP client on the
// other side playing the microphone's loader.

#include "DistributionServer.h"
#include "Internal.h"
#include "SlipTftpClient.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

using namespace testing_support;

namespace {

std::string fileText(const std::string& path) {
    const auto bytes = readAll(path);
    return std::string(bytes.begin(), bytes.end());
}

class SessionApi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(pty.master, 0);
        setenv("PADMIST_VIRTUAL_BUS", bus.path().c_str(), 1);
        std::ofstream dev(bus.path() / "COM7.dev");
        dev << "PNPDeviceID=USB\\VID_23DC&PID_5081\\HM1\nName=Microphone (COM7)\nDeviceID=COM7\nDevicePath="
            << pty.slaveName << "\n";
        distsrv::TftpSettings settings;
        settings.retransmitTimeoutMs = 200;
        settings.maxRetries = 2;
        distsrv::setSessionSettings(settings);
        logPath = served.file("winsds.log");
    }
    void TearDown() override {
        wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr);
        distsrv::setSessionSettings({});
        unsetenv("PADMIST_VIRTUAL_BUS");
    }

    void startServer() { ASSERT_EQ(wSDS_Server_Control(WSDS_SERVER_START, served.path().c_str(), logPath.c_str()), 1u); }

    // Polls until the state leaves the given ones, at most a few seconds.
    static uint32_t waitWhile(pwsdsSession_t s, std::set<uint32_t> states) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        uint32_t st = wSDS_Session_Status(s);
        while (states.count(st) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            st = wSDS_Session_Status(s);
        }
        return st;
    }

    TempFolder served;
    TempFolder bus;
    PtyPair pty;
    std::string logPath;
};

TEST_F(SessionApi, ServerControlAnswersEveryCommandAndOrder) {
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr), 1u) << "stop before any start";
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_START, (served.path() / "none").c_str(), logPath.c_str()), 2u);
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_START, served.file("winsds.log").c_str(), nullptr), 2u)
        << "a file that is no update file";
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_START, nullptr, nullptr), 3u);
    EXPECT_EQ(wSDS_Server_Control(7, served.path().c_str(), logPath.c_str()), 3u);
    startServer();
    startServer(); // a second start keeps serving
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr), 1u);
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr), 1u) << "stop twice";
    EXPECT_NE(fileText(logPath).find("Server started"), std::string::npos);
}

TEST_F(SessionApi, SessionStartRefusesWhatItCannotServe) {
    EXPECT_EQ(wSDS_Session_Start("com:COM7:9600:N81", 0), nullptr) << "no server running";
    startServer();
    for (const char* bad : {"", "com:COM7", "com:COM7:9600", "com:COM:9600:N81", "com:COM0:9600:N81",
                            "com:COMx:9600:N81", "com:COM7:9601:N81", "com:COM7:9600:E71", "usb:COM7:9600:N81",
                            "com:COM7:9600:N81:x"})
        EXPECT_EQ(wSDS_Session_Start(bad, 0), nullptr) << bad;
    EXPECT_EQ(wSDS_Session_Start("com:COM7:9600:N81", 1), nullptr) << "reserved must be 0";
    EXPECT_EQ(wSDS_Session_Start(nullptr, 0), nullptr);

    pwsdsSession_t absent = wSDS_Session_Start("com:COM8:9600:N81", 0);
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->sessionState, WSDS_STATE_PORT_ERROR);
    EXPECT_EQ(wSDS_Session_Status(absent), WSDS_STATE_PORT_ERROR);
    EXPECT_EQ(wSDS_Session_Stop(absent), 1u);

    // One line, one session: a second session on a port in use gets none of its packets.
    pwsdsSession_t first = wSDS_Session_Start("com:COM7:9600:N81", 0);
    pwsdsSession_t second = wSDS_Session_Start("com:com7:9600:n81", 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->sessionState, WSDS_STATE_WAITING);
    EXPECT_EQ(second->sessionState, WSDS_STATE_PORT_ERROR);
    EXPECT_STREQ(second->statusText, "Port error: COM7 is in use by another session");
    EXPECT_EQ(wSDS_Session_Stop(first), 1u);
    EXPECT_EQ(wSDS_Session_Stop(second), 1u);
    pwsdsSession_t third = wSDS_Session_Start("com:COM7:9600:N81", 0);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->sessionState, WSDS_STATE_WAITING);
    EXPECT_EQ(wSDS_Session_Stop(third), 1u);
}

TEST_F(SessionApi, FlashesKeySetThenFirmwareAndReportsProgress) {
    const auto firmware = testImage(64 * 1024 + 3, 11);
    served.write("keyset1.txt", testImage(40, 12));
    served.write("5081_T_AB_1_23.bin.uld", firmware);
    startServer();
    pwsdsSession_t s = wSDS_Session_Start("com:COM7:9600:N81", 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sessionState, WSDS_STATE_WAITING);
    EXPECT_STREQ(s->statusText, "Waiting for request");

    SlipTftpClient::Download keyset;
    SlipTftpClient::Download image;
    std::thread loader([&] {
        SlipTftpClient client(pty.master);
        keyset = client.download("keyset1.txt", {{"tsize", "0"}, {"multi", "2"}, {"id", "ID1234"}});
        image = client.download("5081_T_AB_1_23.bin.uld", {{"tsize", "0"}});
    });
    // Every state seen while polling, and the progress never going back.
    std::set<uint32_t> seen;
    int32_t lastDone = 0;
    bool monotonic = true;
    bool sawMidway = false;
    uint32_t st = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        st = wSDS_Session_Status(s);
        seen.insert(st);
        if (st == WSDS_STATE_TRANSFERRING) {
            if (s->progressDone < lastDone)
                monotonic = false;
            lastDone = s->progressDone;
            sawMidway |= s->progressTotal == static_cast<int32_t>(firmware.size()) && s->progressDone > 0 &&
                         s->progressDone < s->progressTotal;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (st != WSDS_STATE_SUCCEEDED && std::chrono::steady_clock::now() < deadline);
    loader.join();

    EXPECT_EQ(st, WSDS_STATE_SUCCEEDED);
    EXPECT_TRUE(keyset.ok);
    EXPECT_EQ(keyset.oack["tsize"], "40");
    EXPECT_TRUE(image.ok);
    EXPECT_EQ(image.data, firmware);
    EXPECT_EQ(s->progressTotal, static_cast<int32_t>(firmware.size()));
    EXPECT_EQ(s->progressDone, static_cast<int32_t>(firmware.size()));
    EXPECT_STREQ(s->statusText, "Update complete");
    EXPECT_TRUE(seen.count(WSDS_STATE_TRANSFERRING));
    EXPECT_TRUE(sawMidway);
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(wSDS_Session_Stop(s), 1u);
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr), 1u);
    const std::string log = fileText(logPath);
    EXPECT_NE(log.find("Read request \"keyset1.txt\" mode octet tsize=0 multi=2 id=ID1234"), std::string::npos) << log;
    EXPECT_NE(log.find("Firmware sent"), std::string::npos) << log;
}

TEST_F(SessionApi, FailedTransfersEndInTheirStates) {
    served.write("keyset1.txt", testImage(40, 12));
    served.write("fw.uld", testImage(3000, 13));
    struct Case {
        const char* what;
        std::function<void(SlipTftpClient&)> loader;
        uint32_t state;
    };
    const Case cases[] = {
        {"missing file", [](SlipTftpClient& c) { c.download("nothere.uld"); }, WSDS_STATE_FILE_ERROR},
        {"traversal", [](SlipTftpClient& c) { c.download("../x"); }, WSDS_STATE_FILE_ERROR},
        {"folder part", [](SlipTftpClient& c) { c.download("a/b"); }, WSDS_STATE_FILE_ERROR},
        {"error packet",
         [](SlipTftpClient& c) {
             c.sendPacket(readRequest(1, "fw.uld", "octet"));
             c.receive(2000);
             c.error(0, "flash write failed");
         },
         WSDS_STATE_PROTOCOL_ERROR},
        {"write request", [](SlipTftpClient& c) { c.sendPacket(readRequest(2, "fw.uld", "octet")); },
         WSDS_STATE_FILE_ERROR},
        {"silent loader", [](SlipTftpClient& c) { c.sendPacket(readRequest(1, "fw.uld", "octet")); },
         WSDS_STATE_FAILED},
    };
    startServer();
    for (const auto& c : cases) {
        pwsdsSession_t s = wSDS_Session_Start("com:COM7:9600:N81", 0);
        ASSERT_NE(s, nullptr) << c.what;
        SlipTftpClient client(pty.master);
        c.loader(client);
        EXPECT_EQ(waitWhile(s, {WSDS_STATE_WAITING, WSDS_STATE_TRANSFERRING}), c.state) << c.what;
        EXPECT_EQ(wSDS_Session_Stop(s), 1u);
        while (client.receive(50)) {
        } // leave nothing for the next case
    }
}

// Given the update file, the server sends the key set and that file and nothing else of the folder;
// given a folder, the key set and its "*.uld" files. Any other name is answered like a missing file.
TEST_F(SessionApi, ServesNothingButTheKeySetAndTheUpdateFile) {
    served.write("keyset1.txt", testImage(40, 12));
    const auto firmware = testImage(3000, 13);
    served.write("5081_T_AB_1_23.bin.uld", firmware);
    served.write("5081_T_AB_1_22.bin.uld", testImage(100, 14));
    for (const char* other : {"diagnostic.log", "options.ini", "bugreport.txt"})
        served.write(other, testImage(100, 15));
    const std::string update = served.file("5081_T_AB_1_23.bin.uld");
    const std::string folder = served.path().string();
    const std::pair<std::string, std::string> refused[] = {
        {update, "diagnostic.log"}, {update, "options.ini"}, {update, "bugreport.txt"}, {update, "winsds.log"},
        {update, "5081_T_AB_1_22.bin.uld"}, {folder, "options.ini"}, {folder, "bugreport.txt"},
    };
    for (const auto& [what, name] : refused) {
        ASSERT_EQ(wSDS_Server_Control(WSDS_SERVER_START, what.c_str(), logPath.c_str()), 1u) << what;
        pwsdsSession_t s = wSDS_Session_Start("com:COM7:9600:N81", 0);
        ASSERT_NE(s, nullptr);
        SlipTftpClient client(pty.master);
        const auto got = client.download(name);
        EXPECT_FALSE(got.ok) << name;
        EXPECT_EQ(got.errorCode, 1) << name;
        EXPECT_EQ(waitWhile(s, {WSDS_STATE_WAITING, WSDS_STATE_TRANSFERRING}), WSDS_STATE_FILE_ERROR) << name;
        EXPECT_EQ(wSDS_Session_Stop(s), 1u);
        EXPECT_NE(fileText(logPath).find("Refused \"" + name + "\""), std::string::npos) << fileText(logPath);
    }

    ASSERT_EQ(wSDS_Server_Control(WSDS_SERVER_START, update.c_str(), logPath.c_str()), 1u);
    pwsdsSession_t s = wSDS_Session_Start("com:COM7:9600:N81", 0);
    ASSERT_NE(s, nullptr);
    SlipTftpClient client(pty.master);
    EXPECT_TRUE(client.download("keyset1.txt").ok);
    EXPECT_EQ(wSDS_Session_Status(s), WSDS_STATE_WAITING) << "the key set is not the update";
    const auto image = client.download("5081_T_AB_1_23.bin.uld");
    EXPECT_TRUE(image.ok);
    EXPECT_EQ(image.data, firmware);
    EXPECT_EQ(waitWhile(s, {WSDS_STATE_WAITING, WSDS_STATE_TRANSFERRING}), WSDS_STATE_SUCCEEDED);
    EXPECT_EQ(wSDS_Session_Stop(s), 1u);
}

// Success means the image went out byte for byte: the file asked for as text does not count.
TEST_F(SessionApi, UpdateFileSentAsTextIsNoSuccess) {
    served.write("5081_T_AB_1_23.bin.uld", testImage(200, 16));
    ASSERT_EQ(wSDS_Server_Control(WSDS_SERVER_START, served.file("5081_T_AB_1_23.bin.uld").c_str(), nullptr), 1u);
    pwsdsSession_t s = wSDS_Session_Start("com:COM7:9600:N81", 0);
    ASSERT_NE(s, nullptr);
    SlipTftpClient client(pty.master);
    client.sendPacket(readRequest(1, "5081_T_AB_1_23.bin.uld", "netascii"));
    ASSERT_TRUE(client.receive(2000));
    client.ack(1);
    EXPECT_EQ(waitWhile(s, {WSDS_STATE_WAITING, WSDS_STATE_TRANSFERRING}), WSDS_STATE_PROTOCOL_ERROR);
    EXPECT_EQ(wSDS_Session_Stop(s), 1u);
}

// Each start begins a new log, private to the user, and keeps the previous one; what the device sends
// cannot forge lines, and a line full of noise is summed up instead of logged packet by packet.
TEST_F(SessionApi, LogIsPrivateFreshAtEachStartAndNotFloodedByTheDevice) {
    served.write("keyset1.txt", testImage(40, 12));
    served.write("fw.uld", testImage(3000, 13));
    startServer();
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr), 1u);
    const std::string first = fileText(logPath);
    ASSERT_NE(first.find("Server stopped"), std::string::npos);
    startServer();
    EXPECT_EQ(fileText(logPath + ".1"), first);
    for (const std::string& path : {logPath, logPath + ".1"}) {
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }

    pwsdsSession_t s = wSDS_Session_Start("com:COM7:9600:N81", 0);
    ASSERT_NE(s, nullptr);
    SlipTftpClient client(pty.master);
    const auto started = std::chrono::steady_clock::now();
    const int noise = 300;
    for (int i = 0; i < noise; ++i)
        client.sendPacket({0, 4, 0, 1}); // acknowledgements of nothing
    // Requests are served in order, so once this one is through every packet before it was seen.
    EXPECT_TRUE(client.download("keyset1.txt").ok);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    client.sendPacket(readRequest(1, "fw.uld", "octet"));
    ASSERT_TRUE(client.receive(2000));
    client.error(0, "bad\nE forged line");
    EXPECT_EQ(waitWhile(s, {WSDS_STATE_WAITING, WSDS_STATE_TRANSFERRING}), WSDS_STATE_PROTOCOL_ERROR);
    EXPECT_EQ(wSDS_Session_Stop(s), 1u);

    const std::string log = fileText(logPath);
    EXPECT_NE(log.find("Client sent error 0: bad\\x0AE forged line"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nE forged line"), std::string::npos);
    int logged = 0;
    int counted = 0;
    const std::regex note("Ignored packets: ([0-9]+) more not logged");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (line.find("Ignored packet with opcode 4") != std::string::npos)
            ++logged;
        else if (std::regex_search(line, m, note))
            counted += std::stoi(m[1]);
    }
    EXPECT_EQ(logged + counted, noise);
    EXPECT_LE(logged, 10 * (seconds.count() + 1)) << "at most ten a second";
}

// While a session holds its port, no other process can open it (TIOCEXCL), so nothing else can write
// into a flash; the port is free again after the session.
TEST_F(SessionApi, SessionHoldsItsPortExclusively) {
    const auto exclusive = [&] {
        const int fd = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        int on = -1;
        if (fd >= 0) {
            ioctl(fd, TIOCGEXCL, &on);
            close(fd);
        }
        return on; // as root the open succeeds anyway; the flag tells
    };
    startServer();
    pwsdsSession_t s = wSDS_Session_Start("com:COM7:9600:N81", 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->sessionState, WSDS_STATE_WAITING);
    if (geteuid() == 0)
        EXPECT_EQ(exclusive(), 1);
    else
        EXPECT_EQ(open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY), -1);
    EXPECT_EQ(wSDS_Session_Stop(s), 1u);
    EXPECT_EQ(exclusive(), 0);
}

TEST_F(SessionApi, LineGoneWhileWaitingIsAnIoError) {
    startServer();
    pwsdsSession_t s = wSDS_Session_Start("com:COM7:9600:N81", 0);
    ASSERT_NE(s, nullptr);
    close(pty.master); // the microphone disappears
    pty.master = -1;
    close(pty.slave);
    pty.slave = -1;
    EXPECT_EQ(waitWhile(s, {WSDS_STATE_WAITING}), WSDS_STATE_IO_ERROR);
    EXPECT_EQ(wSDS_Session_Stop(s), 1u);
}

TEST_F(SessionApi, StopsCleanlyInAnyOrder) {
    served.write("fw.uld", testImage(100000, 14));
    distsrv::TftpSettings patient;
    patient.retransmitTimeoutMs = 60000; // a stop must not wait for a time-out
    distsrv::setSessionSettings(patient);
    startServer();

    // A session stopped while its transfer waits for an acknowledgement; then stopped again.
    pwsdsSession_t s = wSDS_Session_Start("com:COM7:9600:N81", 0);
    ASSERT_NE(s, nullptr);
    SlipTftpClient client(pty.master);
    client.sendPacket(readRequest(1, "fw.uld", "octet"));
    ASSERT_TRUE(client.receive(2000));
    EXPECT_EQ(waitWhile(s, {WSDS_STATE_WAITING}), WSDS_STATE_TRANSFERRING);
    EXPECT_EQ(wSDS_Session_Stop(s), 1u);
    EXPECT_EQ(wSDS_Session_Stop(s), 3u) << "second stop of the same session";
    EXPECT_EQ(wSDS_Session_Status(s), WSDS_STATE_INTERNAL_ERROR) << "status of a stopped session";
    EXPECT_EQ(wSDS_Session_Stop(nullptr), 3u);
    EXPECT_EQ(wSDS_Session_Status(nullptr), WSDS_STATE_INTERNAL_ERROR);

    // The server stopped under a running session: the record stays readable until its own stop.
    s = wSDS_Session_Start("com:COM7:9600:N81", 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr), 1u);
    EXPECT_EQ(wSDS_Session_Status(s), WSDS_STATE_FAILED);
    EXPECT_EQ(wSDS_Session_Stop(s), 1u);

    // And everything works again after a restart.
    startServer();
    s = wSDS_Session_Start("com:COM7:9600:N81", 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sessionState, WSDS_STATE_WAITING);
    // Left running on purpose: the server stop in TearDown ends it, the library frees it at unload.
}

} // namespace
