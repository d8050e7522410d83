// Flashing a 256 KiB image through the flashing library over a pseudo-terminal, with the loader's side
// of the line paced to a real line rate (11,520 bytes/s each way) or unpaced. Goodput is the image's
// bytes over the time from the loader's read request to its last acknowledgement.
// Target: paced, at least 90 % of the line rate.
#include "DistributionServer.h"
#include "Slip.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The microphone's end of the line: reads and writes no faster than bytesPerSecond (0: unpaced).
class PacedLine {
public:
    // Both directions are scheduled against this one start time, so the mean rate since
    // construction is limited, not each burst.
    PacedLine(int fd, double bytesPerSecond) : fd(fd), rate(bytesPerSecond), start(Clock::now()) {}

    void write(const std::vector<uint8_t>& bytes) {
        // The total is raised first, so bytes leave only once the line would have carried them: a
        // total of 1,152 at 11,520 bytes/s waits until 0.1 s after start.
        pace(written += bytes.size());
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
            if (n > 0)
                sent += static_cast<size_t>(n);
            else {
                // The descriptor is non-blocking, so a full terminal buffer makes the write fail;
                // waiting up to 10 ms for room avoids a busy loop.
                pollfd p{fd, POLLOUT, 0};
                poll(&p, 1, 10);
            }
        }
    }
    // Up to max bytes, no earlier than the line could have carried them.
    ssize_t read(uint8_t* buffer, size_t max) {
        size_t allowed = max;
        if (rate > 0) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // What the line could have delivered by now less what was taken: after 0.1 s at 11,520
            // bytes/s with 1,000 consumed, 152 bytes. Below one byte, 1 is still allowed and pace
            // sleeps until it is due; otherwise pace returns at once.
            const double budget = seconds * rate - static_cast<double>(consumed);
            allowed = budget < 1 ? 1 : std::min(max, static_cast<size_t>(budget));
            pace(consumed + allowed);
        }
        pollfd p{fd, POLLIN, 0};
        // A silent second returns 0, which download takes as the end of the transfer.
        if (poll(&p, 1, 1000) <= 0)
            return 0;
        const ssize_t n = ::read(fd, buffer, allowed);
        if (n > 0)
            consumed += static_cast<size_t>(n);
        return n;
    }

private:
    // Takes the running total of one direction, not a chunk's size. Sleeping to an absolute time
    // keeps a late wake-up from adding to later delays.
    void pace(size_t bytes) {
        if (rate > 0)
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(static_cast<double>(bytes) / rate)));
    }
    int fd;
    double rate;
    Clock::time_point start;
    size_t written = 0;
    size_t consumed = 0;
};

// TFTP read request: the two-byte opcode 1, then file name and mode, each closed by a zero byte.
std::vector<uint8_t> request(const std::string& file) {
    std::vector<uint8_t> p{0, 1};
    for (const std::string& s : {file, std::string("octet")}) {
        p.insert(p.end(), s.begin(), s.end());
        p.push_back(0);
    }
    return p;
}

// Plain RFC 1350 download (512-byte blocks, one at a time); returns the bytes received.
size_t download(PacedLine& line, const std::string& file) {
    std::vector<uint8_t> framed;
    distsrv::slipEncode(request(file).data(), request(file).size(), framed);
    line.write(framed);
    // Kept across reads because a frame may arrive in pieces; one read can also complete several.
    distsrv::SlipDecoder decoder(70000);
    size_t total = 0;
    uint16_t expected = 1;
    uint8_t buffer[2048];
    for (;;) {
        const ssize_t n = line.read(buffer, sizeof buffer);
        if (n <= 0)
            return total;
        std::vector<std::vector<uint8_t>> frames;
        decoder.feed(buffer, static_cast<size_t>(n), frames);
        for (const auto& f : frames) {
            if (f.size() < 4 || f[1] != 3)
                return total; // an error packet
            const uint16_t block = static_cast<uint16_t>((f[2] << 8) | f[3]);
            // Acknowledged before the number is compared, so a repeated block is answered again
            // but not counted twice.
            std::vector<uint8_t> ack{0, 4, f[2], f[3]};
            framed.clear();
            distsrv::slipEncode(ack.data(), ack.size(), framed);
            line.write(framed);
            if (block != expected)
                continue;
            ++expected;
            total += f.size() - 4;
            // A block with under 512 data bytes ends the file. The 262,144-byte image fills
            // exactly 512 blocks, so an empty block 513 must follow.
            if (f.size() - 4 < 512)
                return total;
        }
    }
}

void BM_FlashImage(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const size_t imageSize = 256 * 1024;
    QTemporaryDir served;
    QTemporaryDir bus;
    QByteArray image("usec");
    for (size_t i = 4; i < imageSize; ++i)
        image.append(static_cast<char>((i * 131) >> 3));
    QFile f(served.path() + QStringLiteral("/5081_T_AB_2_0.bin.uld"));
    f.open(QIODevice::WriteOnly);
    f.write(image);
    f.close();

    int master = -1;
    int slave = -1;
    char name[256] = {};
    termios tio{};
    cfmakeraw(&tio);
    // Holding the slave open until the end keeps the master from seeing a hang-up between
    // sessions. Raw mode stops the terminal from echoing or translating the binary frames.
    if (openpty(&master, &slave, name, &tio, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    QFile dev(bus.path() + QStringLiteral("/COM7.dev"));
    dev.open(QIODevice::WriteOnly);
    dev.write("DeviceID=COM7\nDevicePath=" + QByteArray(name) + "\n");
    dev.close();
    setenv("PADMIST_VIRTUAL_BUS", bus.path().toUtf8().constData(), 1);
    wSDS_Server_Control(WSDS_SERVER_START, served.path().toLocal8Bit().constData(), nullptr);

    double seconds = 0;
    for (auto _ : state) {
        pwsdsSession_t session = wSDS_Session_Start("com:COM7:9600:N81", 0);
        // Made anew for each pass: a line kept from the last one would have saved up allowance
        // while the session stopped and started.
        PacedLine line(master, rate);
        const auto begin = Clock::now();
        const size_t got = download(line, "5081_T_AB_2_0.bin.uld");
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        const uint32_t finalState = wSDS_Session_Status(session);
        wSDS_Session_Stop(session);
        if (got != imageSize)
            state.SkipWithError("transfer incomplete");
        (void)finalState;
    }
    wSDS_Server_Control(WSDS_SERVER_STOP, nullptr, nullptr);
    unsetenv("PADMIST_VIRTUAL_BUS");
    close(master);
    close(slave);
    const double goodput = static_cast<double>(imageSize) * static_cast<double>(state.iterations()) / seconds;
    state.counters["goodput_Bps"] = goodput;
    // Unpaced runs have no rate to divide by. Paced, 100 % is out of reach: a full block carries 4
    // header bytes, and 512 of 516 is 99.2 % even before framing.
    if (rate > 0)
        state.counters["of_line_rate_pct"] = 100.0 * goodput / rate;
}

// Paced at 11,520 bytes/s (115,200 baud): one pass takes about 23 s.
BENCHMARK(BM_FlashImage)->Arg(11520)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// Unpaced over the pseudo-terminal.
BENCHMARK(BM_FlashImage)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
