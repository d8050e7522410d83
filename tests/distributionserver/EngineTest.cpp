// The parts of the flashing library below its C interface: SLIP framing, request parsing, the TFTP
// engine over a pseudo-terminal with a SLIP client, and over UDP with Debian's tftp client.

#include "SerialPort.h"
#include "ServerLog.h"
#include "SlipChannel.h"
#include "SlipTftpClient.h"
#include "TempFolder.h"
#include "Tftp.h"
#include "UdpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>

using namespace distsrv;
using namespace testing_support;

namespace {

// Feeds the stream to one decoder in pieces of at most chunk bytes, so a frame or an escape pair
// may be split between two calls. The decoder's limit of 1000 bytes is what the overlong-frame
// test steps over. The chunk must not be 0, or the loop would not advance.
std::vector<std::vector<uint8_t>> decodeAll(const std::vector<uint8_t>& stream, size_t chunk) {
    SlipDecoder decoder(1000);
    std::vector<std::vector<uint8_t>> frames;
    for (size_t i = 0; i < stream.size(); i += chunk)
        decoder.feed(stream.data() + i, std::min(chunk, stream.size() - i), frames);
    return frames;
}

TEST(Slip, CallForHelpIsFramedAsItsBytesBetweenEnds) {
    const auto request = callForHelp();
    ASSERT_EQ(request.size(), 46u);
    std::vector<uint8_t> framed;
    slipEncode(request.data(), request.size(), framed);
    // The expected frame is the plain request between two END bytes; this holds because the
    // request contains neither 0xC0 nor 0xDB, which would be escaped.
    std::vector<uint8_t> expected{0xC0};
    expected.insert(expected.end(), request.begin(), request.end());
    expected.push_back(0xC0);
    EXPECT_EQ(framed, expected);
}

// A cooked line echoed the loader's first bytes back to it; without an END in front, the server's first
// answer merged with that echo and the loader dropped it.
TEST(Slip, AFrameAfterAnEchoIsDecodedIntact) {
    // The request as a cooked line echoes it (ECHOCTL spells control bytes), without its END.
    const std::string echo = "^@^Akeyset1.txt^@octet^@tsize^@0^@";
    // Opcode 6 is an option acknowledgement. Its option name and value are laid out like a
    // request's file name and mode, so the request builder can make it.
    const std::vector<uint8_t> answer = readRequest(6, "tsize", "46");
    const std::vector<uint8_t> data{0x00, 0x03, 0x00, 0x01, 0xC0, 0xDB, 0x55};
    std::vector<uint8_t> stream(echo.begin(), echo.end());
    slipEncode(answer.data(), answer.size(), stream);
    slipEncode(data.data(), data.size(), stream);
    // The answer's leading END closes the echo, which comes out as a frame of its own instead of
    // being glued to the answer. The ENDs that meet between answer and data enclose nothing and
    // yield no frame.
    const std::vector<std::vector<uint8_t>> expected{std::vector<uint8_t>(echo.begin(), echo.end()), answer,
                                                     data};
    for (const size_t chunk : {size_t{1}, size_t{5}, stream.size()})
        EXPECT_EQ(decodeAll(stream, chunk), expected) << "chunk " << chunk;
}

TEST(Slip, RoundTripsControlBytesWhateverTheChunking) {
    // The packet 0xDB 0xDC is itself the escaped form of 0xC0. It must travel as 0xDB 0xDD 0xDC;
    // sent unescaped, it would arrive as a single 0xC0.
    const std::vector<std::vector<uint8_t>> packets = {
        {0xC0}, {0xDB}, {0xDB, 0xDC}, {0xDB, 0xDD, 0xC0, 0xC0, 0x00}, testImage(700, 7)};
    std::vector<uint8_t> stream{0xC0, 0xC0}; // leading ENDs and empty frames are skipped
    for (const auto& p : packets)
        slipEncode(p.data(), p.size(), stream);
    // With chunks of one byte every escape pair is split between two feeds, so the decoder has to
    // remember a pending 0xDB.
    for (const size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{64}, stream.size()})
        EXPECT_EQ(decodeAll(stream, chunk), packets) << "chunk " << chunk;
}

TEST(Slip, EscapedBytesDecodeAndOverlongFramesAreDropped) {
    // The first frame has no leading END and must decode all the same: 01 DB DC 02 DB DD becomes
    // 01 C0 02 DB.
    std::vector<uint8_t> stream{0x01, 0xDB, 0xDC, 0x02, 0xDB, 0xDD, 0xC0};
    // One byte over the limit set in decodeAll. The whole frame must vanish rather than arrive cut
    // short, and the short frame 07 behind it must still be decoded.
    std::vector<uint8_t> tooLong(1001, 0x55);
    stream.insert(stream.end(), tooLong.begin(), tooLong.end());
    stream.push_back(0xC0);
    stream.insert(stream.end(), {0x07, 0xC0});
    const auto frames = decodeAll(stream, 5);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (std::vector<uint8_t>{0x01, 0xC0, 0x02, 0xDB}));
    EXPECT_EQ(frames[1], (std::vector<uint8_t>{0x07}));
}

// Until the port was raw, the line echoed what the loader sent; that echo must not reach the loader,
// while the loader's request must stay to be read.
TEST(SerialPortOpen, DiscardsPendingOutputAndKeepsTheInput) {
    struct CookedPty {
        int master = -1;
        // Both descriptors start at -1, so a failed openpty shows in the check on the master
        // below.
        int slave = -1;
        char name[256] = {};
        CookedPty() { openpty(&master, &slave, name, nullptr, nullptr); } // default termios: echoes
        ~CookedPty() {
            ::close(master);
            ::close(slave);
        }
    } pty;
    ASSERT_GE(pty.master, 0);
    const int master = pty.master;
    // Packet mode tells the master each flush of the other side.
    int on = 1;
    ASSERT_EQ(::ioctl(master, TIOCPKT, &on), 0);
    const std::string request = "keyset1.txt octet";
    ASSERT_EQ(::write(master, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    // The whole echo is read first; in packet mode each read starts with a zero byte.
    uint8_t buf[256];
    size_t echoed = 0;
    // Each read brings one status byte and then data, hence the n - 1. The request has no control
    // characters, so its echo is as long as the request, 17 bytes. A read of a single byte would
    // be a status change without data and fails the test.
    while (echoed < request.size()) {
        pollfd echo{master, POLLIN, 0};
        ASSERT_EQ(::poll(&echo, 1, 5000), 1) << "the cooked line echoes";
        const ssize_t n = ::read(master, buf, sizeof buf);
        ASSERT_GT(n, 1);
        echoed += static_cast<size_t>(n) - 1;
    }

    SerialPort port;
    std::string error;
    // Opened only after the echo has been drained, so that what the master reads next comes from
    // the open itself.
    ASSERT_TRUE(port.open(pty.name, 115200, error)) << error;
    pollfd status{master, POLLIN, 0};
    // No waiting is needed: a flush made by open is already flagged when open returns.
    ASSERT_EQ(::poll(&status, 1, 0), 1) << "no flush was made";
    ASSERT_EQ(::read(master, buf, sizeof buf), 1) << "a packet-mode status byte";
    // The output queue was flushed and the input queue was not. A flush of both would have thrown
    // away the waiting request.
    EXPECT_TRUE(buf[0] & TIOCPKT_FLUSHWRITE);
    EXPECT_FALSE(buf[0] & TIOCPKT_FLUSHREAD);

    // The request has no line end, so a port still in line mode would not report it as readable.
    pollfd input{port.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&input, 1, 5000), 1);
    const ssize_t n = ::read(port.fd(), buf, sizeof buf);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf), n > 0 ? static_cast<size_t>(n) : 0), request);
}

TEST(TftpRequest, ParsesTheCallForHelp) {
    const auto p = callForHelp();
    const auto req = parseRequest(p.data(), p.size());
    ASSERT_TRUE(req);
    EXPECT_EQ(req->opcode, tftp::opRrq);
    EXPECT_EQ(req->fileName, "keyset1.txt");
    EXPECT_EQ(req->mode, "octet");
    // The parser keeps options it need not understand, in the order they were sent; choosing which
    // to accept is left to the engine.
    const std::vector<std::pair<std::string, std::string>> options{{"tsize", "0"}, {"multi", "2"}, {"id", "ID1234"}};
    EXPECT_EQ(req->options, options);
}

TEST(TftpRequest, RejectsMalformedPackets) {
    const std::vector<std::vector<uint8_t>> bad = {
        {},                                  // empty
        {0, 1, 'a', 0},                      // no mode
        {0, 1, 'a', 0, 'o', 'c', 't'},       // mode not terminated
        {0, 3, 'a', 0, 'o', 0},              // a data packet
        {0, 1, 0, 'o', 'c', 't', 'e', 't', 0} // empty name
    };
    for (const auto& p : bad)
        EXPECT_FALSE(parseRequest(p.data(), p.size())) << p.size();
}

TEST(TftpRequest, ServesOnlyPlainNames) {
    struct Case {
        const char* name;
        bool servable;
    };
    // Backslash, colon and a trailing ".." are refused as well, although Linux allows them in a
    // plain file name.
    const Case cases[] = {{"5081_T_AB_1_23.bin.uld", true}, {"keyset1.txt", true}, {"a", true},
                          {"../x", false}, {"a/b", false}, {"/etc/passwd", false}, {"..", false},
                          {".", false}, {"a\\b", false}, {"..\\x", false}, {"c:x", false},
                          {"x..", false}, {"", false}, {"a\nb", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isServableName(c.name), c.servable) << c.name;
}

TEST(TftpRequest, LogTextShowsControlBytes) {
    EXPECT_EQ(printable("a\nb\x7F"), "a\\x0Ab\\x7F");
    // Long text is cut: 300 characters become 255.
    EXPECT_EQ(printable(std::string(300, 'n')).size(), 255u);
}

// The engine's side of a pseudo-terminal, served on a thread for one request at a time.
class SerialEngine : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on an invalid
    // descriptor.
    void SetUp() override { ASSERT_GE(pty.master, 0); }

    // Serves the next request that arrives and returns its outcome.
    TransferOutcome serveOne(const TftpSettings& settings, SlipTftpClient& client,
                             const std::function<void(SlipTftpClient&)>& clientSide) {
        // The engine runs on its own thread while the client's side runs on the caller's. The
        // outcome is read only after the join, so it needs no lock. If no packet arrives within 5
        // s, the outcome keeps its initial value. Each call makes a new channel, so half a frame
        // left from one request is not carried into the next.
        TftpEngine engine(folder.path().string(), settings, {});
        TransferOutcome outcome;
        std::thread server([&] {
            SlipChannel channel(pty.slave, waker);
            std::vector<uint8_t> packet;
            if (channel.receive(packet, 5000) == RecvStatus::Packet)
                outcome = engine.serve(packet, channel);
        });
        // A failed ASSERT inside the client's function leaves only that function, so the join
        // below is still reached; destroying an unjoined thread would end the whole program.
        clientSide(client);
        server.join();
        return outcome;
    }

    // Short waits keep the tests on lost packets quick. They must stay well below the 1 to 2 s the
    // clients wait for a packet, or a client would give up before a repeat arrives.
    static TftpSettings fast() {
        TftpSettings s;
        s.retransmitTimeoutMs = 100;
        s.maxRetries = 3;
        return s;
    }

    TempFolder folder;
    PtyPair pty;
    // Shared by the test's thread and the channel on the server thread; requestStop on it ends a
    // receive that is waiting.
    Waker waker;
};

TEST_F(SerialEngine, SendsKeySetThenFirmwareWithNegotiatedOptions) {
    const auto keyset = testImage(100, 2);
    // At 1024 bytes a block this makes 256 full blocks and a last one of 17 bytes, which marks the
    // end.
    const auto firmware = testImage(256 * 1024 + 17, 3);
    folder.write("keyset1.txt", keyset);
    folder.write("5081_T_AB_1_23.bin.uld", firmware);
    SlipTftpClient client(pty.master);

    SlipTftpClient::Download first;
    auto outcome = serveOne(fast(), client, [&](SlipTftpClient& c) {
        // Sent as the loader sends it: the call for help with its unknown options.
        c.sendPacket(callForHelp());
        auto oack = c.receive(2000);
        ASSERT_TRUE(oack);
        // Only tsize is answered, with the real size in place of the 0 sent; multi and id are left
        // out, which tells the client they were not accepted.
        EXPECT_EQ(*oack, (std::vector<uint8_t>{0, 6, 't', 's', 'i', 'z', 'e', 0, '1', '0', '0', 0}));
        // Block number 0 acknowledges the option answer; the data starts after it.
        c.ack(0);
        std::vector<uint8_t> data;
        // Opcode 3 is data. The 4 header bytes hold opcode and block number, so a full default
        // block is 4 + 512 = 516 bytes and a shorter one is the last. The 100-byte key set arrives
        // as a single packet of 104 bytes.
        for (auto p = c.receive(2000); p && get16(*p, 0) == 3; p = c.receive(2000)) {
            data.insert(data.end(), p->begin() + 4, p->end());
            c.ack(get16(*p, 2));
            if (p->size() < 516)
                break;
        }
        first.data = data;
    });
    EXPECT_EQ(outcome.result, TransferResult::Completed);
    EXPECT_EQ(first.data, keyset);

    SlipTftpClient::Download second;
    outcome = serveOne(fast(), client, [&](SlipTftpClient& c) {
        second = c.download("5081_T_AB_1_23.bin.uld",
                            {{"tsize", "0"}, {"blksize", "1024"}, {"windowsize", "4"}, {"color", "blue"}});
    });
    EXPECT_EQ(outcome.result, TransferResult::Completed);
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(second.data, firmware);
    // The unknown option color must be missing here, while the other three are confirmed.
    const std::map<std::string, std::string> accepted{
        {"tsize", std::to_string(firmware.size())}, {"blksize", "1024"}, {"windowsize", "4"}};
    EXPECT_EQ(second.oack, accepted);
}

TEST_F(SerialEngine, BlockSizeIsCappedAtWhatTheLineCarries) {
    folder.write("f.bin", testImage(20000, 4));
    SlipTftpClient client(pty.master);
    SlipTftpClient::Download d;
    // 65464 is the largest block size TFTP allows. Capped at 8192, the 20000 bytes go out as two
    // full blocks and one of 3616.
    serveOne(fast(), client, [&](SlipTftpClient& c) { d = c.download("f.bin", {{"blksize", "65464"}}); });
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.oack["blksize"], "8192");
    EXPECT_EQ(d.data, testImage(20000, 4));
}

TEST_F(SerialEngine, LostAcknowledgementMakesTheServerSendTheWindowAgain) {
    // Eleven blocks, the last with 100 bytes, so block 6 lies in the middle of the transfer.
    const auto image = testImage(10 * 512 + 100, 5);
    folder.write("fw.uld", image);
    SlipTftpClient client(pty.master);
    // Block 6 ends a window for both sizes, so its acknowledgement matters in both runs. Comparing
    // the data also shows that repeated blocks are not stored twice.
    for (const std::string window : {"1", "3"}) {
        SlipTftpClient::Download d;
        const auto outcome = serveOne(fast(), client, [&](SlipTftpClient& c) {
            d = c.download("fw.uld", {{"windowsize", window}}, /*dropAckOf=*/6);
        });
        EXPECT_EQ(outcome.result, TransferResult::Completed) << "window " << window;
        EXPECT_TRUE(d.ok) << "window " << window;
        EXPECT_EQ(d.data, image) << "window " << window;
    }
}

TEST_F(SerialEngine, ClientErrorAbortsTheTransfer) {
    folder.write("fw.uld", testImage(5000, 6));
    SlipTftpClient client(pty.master);
    const auto outcome = serveOne(fast(), client, [&](SlipTftpClient& c) {
        // Without options there is no option answer, so the first packet received is data block 1.
        // The 5000 bytes need more blocks, so the error reaches a transfer that is still running.
        c.sendPacket(readRequest(1, "fw.uld", "octet"));
        ASSERT_TRUE(c.receive(2000));
        c.error(3, "Disk full");
    });
    EXPECT_EQ(outcome.result, TransferResult::ClientError);
    EXPECT_NE(outcome.message.find("Disk full"), std::string::npos);
}

TEST_F(SerialEngine, SilentClientTimesOutAfterTheRetries) {
    folder.write("fw.uld", testImage(600, 6));
    SlipTftpClient client(pty.master);
    int copies = 0;
    const auto outcome = serveOne(fast(), client, [&](SlipTftpClient& c) {
        c.sendPacket(readRequest(1, "fw.uld", "octet"));
        // The loop ends after one second without a packet. The client never acknowledges, so each
        // copy counted is block 1 sent again.
        while (auto p = c.receive(1000))
            copies += get16(*p, 0) == 3 && get16(*p, 2) == 1;
    });
    EXPECT_EQ(outcome.result, TransferResult::TimedOut);
    // The first sending plus three retries, four copies in all.
    EXPECT_EQ(copies, fast().maxRetries + 1);
}

TEST_F(SerialEngine, RefusesWhatItMustNotServe) {
    folder.write("fw.uld", testImage(10, 6));
    std::filesystem::create_directory(folder.path() / "sub");
    struct Case {
        std::vector<uint8_t> request;
        uint16_t errorCode;
        TransferResult result;
    };
    // TFTP's error codes are 1 for file not found, 2 for access violation and 4 for illegal
    // operation. The name "sub" is plain and exists, but it is a folder, so it is refused with 2
    // and not reported as missing. The write request names an existing file, so it is the opcode
    // that gets it refused.
    const Case cases[] = {
        {readRequest(1, "../x", "octet"), 2, TransferResult::Refused},
        {readRequest(1, "a/b", "octet"), 2, TransferResult::Refused},
        {readRequest(1, "..", "octet"), 2, TransferResult::Refused},
        {readRequest(1, "sub", "octet"), 2, TransferResult::Refused},
        {readRequest(1, "missing.uld", "octet"), 1, TransferResult::NotFound},
        {readRequest(2, "fw.uld", "octet"), 2, TransferResult::Refused},
        {readRequest(1, "fw.uld", "mail"), 4, TransferResult::BadRequest},
    };
    SlipTftpClient client(pty.master);
    for (const auto& c : cases) {
        std::optional<std::vector<uint8_t>> answer;
        const auto outcome = serveOne(fast(), client, [&](SlipTftpClient& cl) {
            cl.sendPacket(c.request);
            answer = cl.receive(2000);
        });
        EXPECT_EQ(outcome.result, c.result);
        // Checked before the lines below read the answer; it stays empty when nothing came within
        // 2 s.
        ASSERT_TRUE(answer);
        EXPECT_EQ(get16(*answer, 0), tftp::opError);
        EXPECT_EQ(get16(*answer, 2), c.errorCode);
    }
}

TEST_F(SerialEngine, StopEndsAWaitingTransfer) {
    folder.write("fw.uld", testImage(600, 6));
    SlipTftpClient client(pty.master);
    TftpSettings slow;
    slow.retransmitTimeoutMs = 60000;
    const auto outcome = serveOne(slow, client, [&](SlipTftpClient& c) {
        c.sendPacket(readRequest(1, "fw.uld", "octet"));
        // Waiting for the first block makes sure the transfer has begun, so the stop meets a
        // server that expects an acknowledgement.
        ASSERT_TRUE(c.receive(2000));
        waker.requestStop(); // the server thread must end long before its 60 s time-out
    });
    EXPECT_EQ(outcome.result, TransferResult::Stopped);
}

// A line that keeps sending bytes without ever ending a frame must not hold the receiver past its
// time-out.
TEST_F(SerialEngine, BytesWithoutAnEndDoNotExtendTheReceiveTimeOut) {
    std::atomic<bool> stop{false};
    fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK); // the writer never blocks
    std::thread noise([&] {
        // 0x55 is neither END nor the escape byte, so the stream never completes a frame.
        const std::vector<uint8_t> chunk(256, 0x55);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A write fails when the line's buffer is full; the thread then yields until the channel
        // has read some of it. The 10 s bound ends the thread even if stop is never set.
        while (!stop && std::chrono::steady_clock::now() < until)
            if (write(pty.master, chunk.data(), chunk.size()) < 0)
                std::this_thread::yield();
    });
    SlipChannel channel(pty.slave, waker);
    std::vector<uint8_t> packet;
    const auto started = std::chrono::steady_clock::now();
    const RecvStatus status = channel.receive(packet, 200);
    const auto took = std::chrono::steady_clock::now() - started;
    stop = true;
    noise.join();
    EXPECT_EQ(status, RecvStatus::Timeout);
    // The limit is far above the 200 ms asked for, to allow for a busy machine, and below the 10 s
    // of noise, so a time-out that restarts with each byte would fail here.
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(ServerLogFile, StaysBelowItsLimitAndShowsControlCharacters) {
    TempFolder folder;
    const std::string path = folder.file("winsds.log");
    {
        // The inner block destroys the log before the file is read back. The 200 lines of 100
        // characters come to at least 20000 bytes, well past the limit of 4096.
        ServerLog log(4096);
        ASSERT_TRUE(log.open(path));
        log.write("one\ntwo\x7F");
        for (int i = 0; i < 200; ++i)
            log.write(std::string(100, 'x'));
    }
    const auto bytes = readAll(path);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_LE(text.size(), 4096u);
    EXPECT_NE(text.find(" one\\x0Atwo\\x7F\n"), std::string::npos) << text.substr(0, 200);
    // Needed before the next check, which would also hold if the message were missing altogether.
    EXPECT_NE(text.find("Log size limit reached"), std::string::npos);
    EXPECT_EQ(text.rfind("Log size limit reached"), text.find("Log size limit reached")) << "said once";
}

// Runs Debian's tftp client; returns its exit status.
int runTftp(uint16_t port, const std::string& mode, const std::string& remote, const std::string& local) {
    // The names stand in single quotes for the shell, so they must not contain one themselves.
    const std::string cmd = "tftp -m " + mode + " 127.0.0.1 " + std::to_string(port) + " -c get '" + remote +
                            "' '" + local + "' 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return -1;
    char buf[256];
    // The output is read to its end and dropped, so the client cannot block on a full pipe or be
    // cut off by an early close.
    while (fgets(buf, sizeof buf, pipe)) {
    }
    const int status = pclose(pipe);
    // Gives -1 too when the client was ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UdpEngine, StandardClientDownloadsByteForByte) {
    if (system("command -v tftp >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tftp-hpa is not installed (scripts/deps.sh test)";
    TempFolder served;
    TempFolder downloads;
    struct Case {
        std::string name;
        std::vector<uint8_t> data;
    };
    // The sizes cover how a transfer ends. An empty file needs one empty block, and exact
    // multiples of 512 need an empty block after the last full one. 1234567 bytes make 2411 full
    // blocks and a last one of 135.
    const std::vector<Case> cases = {{"empty.bin", {}},
                                     {"one-block.bin", testImage(512, 8)},
                                     {"image.uld", testImage(256 * 1024, 9)},
                                     {"odd.bin", testImage(1234567, 10)}};
    for (const auto& c : cases)
        served.write(c.name, c.data);
    TftpSettings settings;
    settings.retransmitTimeoutMs = 500;
    TftpUdpServer server(served.path().string(), settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    for (const auto& c : cases) {
        const std::string out = downloads.file(c.name);
        runTftp(server.port(), "binary", c.name, out);
        EXPECT_EQ(readAll(out), c.data) << c.name;
    }
    // netascii: line ends become CR LF, a lone CR becomes CR NUL.
    served.write("text.txt", {'a', '\n', 'b', '\r', 'c'});
    runTftp(server.port(), "ascii", "text.txt", downloads.file("text.txt"));
    // The client undoes the conversion on arrival, so the five bytes must come back unchanged
    // although seven travel on the wire.
    EXPECT_EQ(readAll(downloads.file("text.txt")), (std::vector<uint8_t>{'a', '\n', 'b', '\r', 'c'}));
}

TEST(UdpEngine, StandardClientGetsNoFileForMissingOrForeignNames) {
    if (system("command -v tftp >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tftp-hpa is not installed (scripts/deps.sh test)";
    TempFolder parent;
    // The served folder lies inside the parent, so "../secret.txt" names a file that really exists
    // one level up, and it is not refused merely for being absent.
    std::filesystem::create_directory(parent.path() / "served");
    TempFolder downloads;
    {
        std::ofstream secret(parent.path() / "secret.txt");
        secret << "not to be served";
    }
    TftpUdpServer server((parent.path() / "served").string(), TftpSettings{});
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    for (const std::string name : {"missing.bin", "../secret.txt"}) {
        const std::string out = downloads.file("result");
        runTftp(server.port(), "binary", name, out);
        // The content is checked rather than the file's existence, so an empty file left by the
        // client is accepted.
        EXPECT_TRUE(readAll(out).empty()) << name;
    }
    // The client ends on the error packet; the server's transfer may still be winding down then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the count instead of a fixed time, for at most 10 s. Both failed requests count as
    // transfers, hence the 2.
    while (server.transfers() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.transfers(), 2);
}

} // namespace
