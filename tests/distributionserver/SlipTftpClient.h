/*
 * Builds raw TFTP packets, frames them with SLIP and runs whole downloads over a file descriptor,
 * which PtyPair can supply. Outgoing packets are encoded and written until the descriptor has
 * taken every byte. Incoming bytes pass through one decoder into a queue of whole packets, and
 * receive hands these out one at a time. download joins both directions: it sends a read request,
 * adopts the options the server grants, and acknowledges window by window until a short block
 * arrives. The decoder and queue outlive each call, so a packet left over from one exchange is
 * returned by the next receive.
 */
#pragma once
// A TFTP client that speaks SLIP over one end of a pseudo-terminal, the way the microphone's loader
// does. It lets a test lose acknowledgements, send error packets and watch every packet.

#include "Slip.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace testing_support {

// A pseudo-terminal pair, both ends raw. The master is the microphone's side.
struct PtyPair {
    int master = -1;
    // Held open for the life of the pair: on Linux, reading the master fails with EIO while nobody
    // has the slave open. If openpty fails, both descriptors stay -1 and slaveName stays empty.
    int slave = -1;
    std::string slaveName;

    PtyPair() {
        char name[256] = {};
        termios tio {};
        // SLIP frames are binary, so the terminal must not echo, translate line ends or act on
        // control bytes.
        cfmakeraw(&tio);
        if (openpty(&master, &slave, name, &tio, nullptr) == 0) {
            slaveName = name;
            // Only the master is non-blocking. A full buffer then makes write return at once,
            // which lets the deadline in sendPacket work.
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PtyPair() {
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
    // A copy would close the same two descriptors a second time.
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
};

inline std::vector<uint8_t> readRequest(uint16_t opcode, const std::string& file, const std::string& mode,
                                        const std::vector<std::pair<std::string, std::string>>& options = {}) {
    // The opcode goes high byte first; every string after it, option names and values included,
    // ends with a zero byte.
    std::vector<uint8_t> p{static_cast<uint8_t>(opcode >> 8), static_cast<uint8_t>(opcode)};
    const auto put = [&p](const std::string& s) {
        p.insert(p.end(), s.begin(), s.end());
        p.push_back(0);
    };
    put(file);
    put(mode);
    for (const auto& [k, v] : options) {
        put(k);
        put(v);
    }
    return p;
}

// The 46 bytes a microphone sends when it needs an update.
inline std::vector<uint8_t> callForHelp() {
    // The count: 2 for the opcode, 12 for the file name, 6 for the mode, then 8, 8 and 10 for the
    // three options, zero bytes included.
    return readRequest(1, "keyset1.txt", "octet", {{"tsize", "0"}, {"multi", "2"}, {"id", "ID1234"}});
}

// Reads a big-endian number, so 01 2C gives 300. The caller must make sure that at + 1 lies inside
// the packet.
inline uint16_t get16(const std::vector<uint8_t>& p, size_t at) {
    return static_cast<uint16_t>((p[at] << 8) | p[at + 1]);
}

class SlipTftpClient {
public:
    // The descriptor is borrowed: it is not closed here and must stay open as long as the client
    // is used.
    explicit SlipTftpClient(int fd) : fd(fd), decoder(70000) {}

    // A write may take only part of the frame, so sent marks where to go on. When nothing is
    // taken, it waits up to 100 ms for room and tries again, whatever the error was. After ten
    // seconds it returns false, possibly with part of the frame already written.
    bool sendPacket(const std::vector<uint8_t>& packet) {
        std::vector<uint8_t> framed;
        distsrv::slipEncode(packet.data(), packet.size(), framed);
        size_t sent = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sent < framed.size()) {
            const ssize_t n = write(fd, framed.data() + sent, framed.size() - sent);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
        }
        return true;
    }

    void ack(uint16_t block) { sendPacket({0, 4, static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)}); }

    void error(uint16_t code, const std::string& text) {
        std::vector<uint8_t> p{0, 5, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
        p.insert(p.end(), text.begin(), text.end());
        p.push_back(0);
        sendPacket(p);
    }

    // The next packet from the server, or nullopt after timeoutMs.
    std::optional<std::vector<uint8_t>> receive(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        uint8_t buf[4096];
        for (;;) {
            // One read can complete several frames or none, so the queue is emptied before the
            // descriptor is touched again.
            if (!ready.empty()) {
                auto p = std::move(ready.front());
                ready.pop_front();
                return p;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd p{fd, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the remaining time is
            // worked out afresh, so retries do not extend the deadline.
            if (poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                continue;
            std::vector<std::vector<uint8_t>> frames;
            decoder.feed(buf, static_cast<size_t>(n), frames);
            for (auto& f : frames)
                ready.push_back(std::move(f));
        }
    }

    struct Download {
        // Set only after the final block has been acknowledged; on any other return, data may hold
        // the part received so far.
        bool ok = false;
        std::vector<uint8_t> data;
        std::map<std::string, std::string> oack; // options the server accepted
        uint16_t errorCode = 0xFFFF;             // set when the server answered with an error
        std::string errorText;
        int duplicateBlocks = 0; // blocks received again after a lost acknowledgement
    };

    // Downloads a file the way RFC 1350/2347/7440 clients do. dropAckOf: the acknowledgement of this
    // block is "lost" once (not sent), so the server has to send the window again.
    Download download(const std::string& file, const std::vector<std::pair<std::string, std::string>>& options = {},
                      int dropAckOf = -1, int timeoutMs = 5000) {
        Download d;
        // These defaults hold when the server ignores the options; only an option acknowledgement
        // changes them.
        uint32_t blockSize = 512;
        uint32_t window = 1;
        if (!sendPacket(readRequest(1, file, "octet", options)))
            return d;
        uint16_t expected = 1;
        uint32_t inWindow = 0;
        bool dropped = false;
        uint16_t windowStart = 1;
        size_t windowStartSize = 0;
        for (;;) {
            auto p = receive(timeoutMs);
            // A packet under four bytes ends the download like a timeout, because the code below
            // reads a 16-bit field at offset 2.
            if (!p || p->size() < 4)
                return d;
            const uint16_t op = get16(*p, 0);
            if (op == 5) {
                d.errorCode = get16(*p, 2);
                d.errorText = std::string(reinterpret_cast<const char*>(p->data() + 4));
                return d;
            }
            if (op == 6) {
                size_t pos = 2;
                std::vector<std::string> fields;
                while (pos < p->size()) {
                    const auto* s = reinterpret_cast<const char*>(p->data() + pos);
                    fields.emplace_back(s);
                    pos += fields.back().size() + 1;
                }
                for (size_t i = 0; i + 1 < fields.size(); i += 2)
                    d.oack[fields[i]] = fields[i + 1];
                if (d.oack.count("blksize"))
                    blockSize = static_cast<uint32_t>(std::stoul(d.oack["blksize"]));
                if (d.oack.count("windowsize"))
                    window = static_cast<uint32_t>(std::stoul(d.oack["windowsize"]));
                // Acknowledging block 0 accepts the options and tells the server to start with
                // block 1.
                ack(0);
                continue;
            }
            if (op != 3)
                continue;
            const uint16_t block = get16(*p, 2);
            // A block that skips ahead counts here too. After a dropped acknowledgement expected
            // is moved back, so the repeated window is stored normally.
            if (block != expected) {
                ++d.duplicateBlocks;
                continue; // out of order or repeated: wait for the window to come again
            }
            if (inWindow == 0) {
                windowStart = block;
                windowStartSize = d.data.size();
            }
            d.data.insert(d.data.end(), p->begin() + 4, p->end());
            ++expected;
            ++inWindow;
            // Only a short payload ends the file: 1024 bytes in 512-byte blocks need a third,
            // empty block.
            const bool last = p->size() - 4 < blockSize;
            if (inWindow == window || last) {
                inWindow = 0;
                // Reached only at the end of a window: with six blocks and a window of 4, only 4
                // and 6 can be dropped. The default -1 matches no block.
                if (!dropped && dropAckOf == block) {
                    dropped = true;
                    // The server times out and sends the whole window again from its start.
                    d.data.resize(windowStartSize);
                    // With a window of 4 and block 8 dropped, expected goes from 9 back to 5 and
                    // data shrinks to the first four blocks.
                    expected = windowStart;
                    continue;
                }
                ack(block);
                if (last) {
                    d.ok = true;
                    return d;
                }
            }
        }
    }

private:
    int fd;
    distsrv::SlipDecoder decoder;
    std::deque<std::vector<uint8_t>> ready;
};

} // namespace testing_support
