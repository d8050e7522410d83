/*
 * Answers one TFTP read request: parses it, checks the name, loads the file into memory, settles
 * the options and sends the blocks in windows until the last one is acknowledged.
 * TftpEngine::serve drives all of this in one blocking call and hands back the outcome, using the
 * small parsing and packet-building helpers before it. Packets pass only through the
 * PacketChannel, so time-outs and sending again are decided here, while framing belongs to the
 * channel. Every transfer starts afresh, as its state lives in local variables.
 */
#include "Tftp.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace distsrv {

namespace {

using Clock = std::chrono::steady_clock;

// Changes only A to Z, whatever the locale, and leaves other bytes alone. Modes and option names
// are compared in this form because TFTP ignores their case.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return s;
}

// Accepts plain decimal digits only. Twelve characters at most keep the value far from overflowing
// 64 bits, and the check of the end pointer rejects trailing text: "512" gives 512, while "512x",
// "-1" and an empty string give nothing.
std::optional<uint64_t> parseNumber(const std::string& text) {
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

void put16(std::vector<uint8_t>& p, uint16_t v) {
    p.push_back(static_cast<uint8_t>(v >> 8));
    p.push_back(static_cast<uint8_t>(v & 0xFF));
}

// Network byte order, high byte first: 01 02 reads as 258. The caller must have checked that two
// bytes are there.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

void putString(std::vector<uint8_t>& p, const std::string& s) {
    p.insert(p.end(), s.begin(), s.end());
    p.push_back(0);
}

// Text of an error packet from the peer, for the log.
std::string errorPacketText(const std::vector<uint8_t>& packet) {
    if (packet.size() < 4)
        return "error packet";
    std::string text = "error " + std::to_string(get16(packet.data() + 2));
    const auto* msg = packet.data() + 4;
    // The peer may have left out the closing zero, so the search stops at the end of the packet.
    // With exactly four bytes the length is 0 and only the error number is shown.
    const size_t len = strnlen(reinterpret_cast<const char*>(msg), packet.size() - 4);
    if (len > 0)
        text += ": " + printable(std::string(reinterpret_cast<const char*>(msg), std::min<size_t>(len, 100)));
    return text;
}

// Netascii writes a line feed as CR LF and a lone carriage return as CR NUL, so the result can be
// longer than the input: the three bytes "a\nb" become four.
std::vector<uint8_t> toNetascii(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    out.reserve(in.size() + in.size() / 16);
    for (const uint8_t b : in) {
        if (b == '\n') {
            out.push_back('\r');
            out.push_back('\n');
        } else if (b == '\r') {
            out.push_back('\r');
            out.push_back(0);
        } else {
            out.push_back(b);
        }
    }
    return out;
}

} // namespace

// Keeps control bytes from breaking up a log line: a line feed comes out as the four characters
// \x0A. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string escapeControls(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// The cut to 255 bytes comes before escaping, so the result may still grow to 1020 characters if
// all of them are control bytes.
std::string printable(const std::string& text) { return escapeControls(text.substr(0, 255)); }

namespace {

// Waits for a packet until deadline; Timeout once it has passed.
RecvStatus receiveUntil(PacketChannel& channel, Clock::time_point deadline, std::vector<uint8_t>& packet) {
    // The time left is worked out anew for each packet, so stray packets that keep arriving cannot
    // push the deadline back.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return RecvStatus::Timeout;
    return channel.receive(packet, static_cast<int>(std::min<long long>(left, 60000)));
}

} // namespace

// Splits what follows the opcode into zero-terminated fields: file name, mode, then pairs of
// option name and value. The bytes 00 01 "a" 00 "octet" 00 give a read request for "a" in mode
// "octet" without options. The values are not judged here; that is left to serve.
std::optional<TftpRequest> parseRequest(const uint8_t* data, size_t size) {
    if (size < 4)
        return std::nullopt;
    TftpRequest req;
    req.opcode = get16(data);
    if (req.opcode != tftp::opRrq && req.opcode != tftp::opWrq)
        return std::nullopt;
    std::vector<std::string> fields;
    size_t pos = 2;
    while (pos < size) {
        const auto* start = data + pos;
        const auto* zero = static_cast<const uint8_t*>(std::memchr(start, 0, size - pos));
        if (!zero)
            return std::nullopt; // every field is zero-terminated
        fields.emplace_back(reinterpret_cast<const char*>(start), static_cast<size_t>(zero - start));
        // Steps over the terminator. The loop ends cleanly only if the last byte of the packet is
        // a zero.
        pos = static_cast<size_t>(zero - data) + 1;
    }
    if (fields.size() < 2 || fields[0].empty() || fields[1].empty())
        return std::nullopt;
    req.fileName = fields[0];
    req.mode = fields[1];
    // An option without its value at the end is dropped, as a peer that sends it expects nothing back.
    for (size_t i = 2; i + 1 < fields.size(); i += 2)
        req.options.emplace_back(fields[i], fields[i + 1]);
    return req;
}

// The name must be a single entry directly in the folder, because serve appends it to the folder
// path as it is. Two dots in a row are refused anywhere, so "a..b" fails as well as "..".
bool isServableName(const std::string& name) {
    if (name.empty() || name.size() > 255)
        return false;
    if (name.find("..") != std::string::npos)
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F)
            return false;
    }
    return name != ".";
}

uint16_t packetOpcode(const std::vector<uint8_t>& packet) {
    // A packet too short for an opcode yields 0, which is no TFTP opcode, so the waiting loops
    // pass over it like any other stray packet.
    return packet.size() >= 2 ? get16(packet.data()) : 0;
}

const char* transferResultName(TransferResult r) {
    switch (r) {
    case TransferResult::Completed: return "completed";
    case TransferResult::Refused: return "refused";
    case TransferResult::NotFound: return "not found";
    case TransferResult::ReadError: return "read error";
    case TransferResult::ClientError: return "client error";
    case TransferResult::BadRequest: return "bad request";
    case TransferResult::TimedOut: return "timed out";
    case TransferResult::TransportError: return "transport error";
    case TransferResult::Stopped: return "stopped";
    }
    // Reached only for a value that matches none of the cases.
    return "?";
}

TftpEngine::TftpEngine(std::string folder, TftpSettings settings, LogFn log, NameFilter allowed)
    : folder(std::move(folder)), config(settings), logFn(std::move(log)), allowed(std::move(allowed)) {}

void TftpEngine::log(const std::string& line) const {
    if (logFn)
        logFn(line);
}

// The error goes out once: TFTP error packets are neither acknowledged nor repeated.
bool TftpEngine::sendError(PacketChannel& channel, uint16_t code, const std::string& text) const {
    std::vector<uint8_t> p;
    put16(p, tftp::opError);
    put16(p, code);
    putString(p, text);
    log("Sending error " + std::to_string(code) + ": " + text);
    return channel.send(p.data(), p.size());
}

// Runs a whole transfer on the calling thread and returns when it has ended in any way. The checks
// go from cheap to costly, and the file is opened only after the opcode, mode and name have
// passed. Failures up to the loading of the file are told to the peer with an error packet; later
// ones, such as a time-out or a lost channel, are only returned.
TransferOutcome TftpEngine::serve(const std::vector<uint8_t>& requestPacket, PacketChannel& channel,
                                  const ProgressFn& progress) {
    TransferOutcome out;
    // Does not look at whether the error packet could be sent: the result stays the reason for
    // refusing the request, not the state of the channel.
    const auto fail = [&](TransferResult r, uint16_t code, const std::string& text) {
        out.result = r;
        out.message = text;
        sendError(channel, code, text);
        return out;
    };

    const auto req = parseRequest(requestPacket.data(), requestPacket.size());
    if (!req)
        return fail(TransferResult::BadRequest, tftp::errIllegal, "Malformed request");
    out.fileName = req->fileName;
    {
        std::string line = std::string(req->opcode == tftp::opRrq ? "Read" : "Write") + " request \"" +
                           printable(req->fileName) + "\" mode " + printable(req->mode);
        for (const auto& [name, value] : req->options)
            line += " " + printable(name) + "=" + printable(value);
        log(line);
    }
    if (req->opcode == tftp::opWrq)
        return fail(TransferResult::Refused, tftp::errAccess, "Only reading is allowed");
    const std::string mode = lower(req->mode);
    if (mode != "octet" && mode != "netascii")
        return fail(TransferResult::BadRequest, tftp::errIllegal, "Unsupported transfer mode");
    if (!isServableName(req->fileName))
        return fail(TransferResult::Refused, tftp::errAccess, "Access violation");
    // Without a filter every name that passed the check above is allowed. A filtered name gets the
    // same answer as a missing file, and only the log tells the two apart.
    if (allowed && !allowed(req->fileName)) {
        log("Refused \"" + printable(req->fileName) + "\": not a file of this update");
        return fail(TransferResult::NotFound, tftp::errNotFound, "File not found");
    }

    // Read the whole file first: retransmitting a window then needs no seeking, and a file that
    // changes while it is sent cannot tear the image.
    std::vector<uint8_t> data;
    {
        const std::string path = folder + "/" + req->fileName;
        // O_NONBLOCK: opening a FIFO someone placed in the folder must not hang the server.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            // Saved at once, since building the strings below may change errno.
            const int err = errno;
            if (err == ENOENT || err == ENOTDIR)
                return fail(TransferResult::NotFound, tftp::errNotFound, "File not found");
            return fail(TransferResult::ReadError, tftp::errAccess, std::string("Cannot open file: ") + std::strerror(err));
        }
        struct stat st {};
        // Checks the opened descriptor and not the path, so the file examined is the one that is
        // read. Directories and FIFOs end here.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return fail(TransferResult::Refused, tftp::errAccess, "Not a regular file");
        }
        // Must come before the resize, as the file size decides how much memory is taken.
        if (static_cast<uint64_t>(st.st_size) > config.maxFileSize) {
            ::close(fd);
            return fail(TransferResult::ReadError, tftp::errUndefined, "File too large");
        }
        data.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        bool readFailed = false;
        // One read may return less than was asked for. An early end of file leaves readFailed
        // false and is caught by the size comparison after the loop; bytes added after fstat are
        // not read.
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                readFailed = n < 0;
                break;
            }
            got += static_cast<size_t>(n);
        }
        ::close(fd);
        if (readFailed)
            return fail(TransferResult::ReadError, tftp::errUndefined, "Read error");
        // A file that shrank while it was read is not the file that was asked for.
        if (got != data.size())
            return fail(TransferResult::ReadError, tftp::errUndefined, "File changed while it was read");
    }
    out.octet = mode == "octet";
    // Converted before any size is taken, so tsize, the block count and the progress all refer to
    // the bytes that really travel.
    if (!out.octet)
        data = toNetascii(data);
    out.fileSize = data.size();

    // Option negotiation: answer only what we understood, in the client's order.
    uint32_t blockSize = 512;
    uint32_t windowSize = 1;
    int timeoutMs = config.retransmitTimeoutMs;
    // Four bytes of each packet go to the opcode and block number: a channel limit of 8196 leaves
    // 8192 for data. 8 is the smallest block size that the negotiation accepts.
    const size_t transportMax = channel.maxPacket() > 4 ? channel.maxPacket() - 4 : 8;
    const uint32_t maxBlock = static_cast<uint32_t>(std::min<size_t>(config.maxBlockSize, transportMax));
    std::vector<std::pair<std::string, std::string>> accepted;
    std::vector<std::string> seen;
    for (const auto& [rawName, value] : req->options) {
        const std::string name = lower(rawName);
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            continue; // the first of repeated options counts
        // Noted before the value is checked, so an unusable first "blksize=abc" also blocks a
        // later "BLKSIZE=1024", and the default of 512 stays.
        seen.push_back(name);
        const auto number = parseNumber(value);
        if (name == "blksize" && number && *number >= 8) {
            blockSize = static_cast<uint32_t>(std::min<uint64_t>(*number, maxBlock));
            accepted.emplace_back(rawName, std::to_string(blockSize));
        } else if (name == "tsize" && number) {
            // The client's number is only a placeholder; the answer carries the real size.
            accepted.emplace_back(rawName, std::to_string(data.size()));
        } else if (name == "timeout" && number && *number >= 1 && *number <= 255) {
            // Seconds on the wire, milliseconds here: 5 becomes 5000. It applies to the wait for
            // the options as well as to the data.
            timeoutMs = static_cast<int>(*number) * 1000;
            accepted.emplace_back(rawName, value);
        } else if (name == "windowsize" && number && *number >= 1 && *number <= 65535) {
            // At least 1, because a window of 0 would put its last block before its first and
            // nothing would be sent.
            windowSize = static_cast<uint32_t>(std::min<uint64_t>(*number, std::max<uint32_t>(1, config.maxWindowSize)));
            accepted.emplace_back(rawName, std::to_string(windowSize));
        }
    }

    if (progress)
        progress(out.fileName, data.size(), 0);

    std::vector<uint8_t> packet;
    // With no option accepted, the first data block itself answers the request. Otherwise the
    // client must first acknowledge the OACK as block 0.
    if (!accepted.empty()) {
        std::vector<uint8_t> oack;
        put16(oack, tftp::opOack);
        std::string line = "OACK";
        for (const auto& [name, value] : accepted) {
            putString(oack, name);
            putString(oack, value);
            line += " " + name + "=" + value;
        }
        log(line);
        bool acknowledged = false;
        // The first sending is not a retry: with maxRetries at 3 the OACK goes out up to four
        // times.
        for (int attempt = 0; !acknowledged; ++attempt) {
            if (attempt > config.maxRetries) {
                out.result = TransferResult::TimedOut;
                out.message = "No acknowledgement of the options";
                log(out.message);
                return out;
            }
            if (!channel.send(oack.data(), oack.size())) {
                out.result = TransferResult::TransportError;
                out.message = channel.lastError();
                return out;
            }
            const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
            for (;;) {
                const RecvStatus st = receiveUntil(channel, deadline, packet);
                if (st == RecvStatus::Timeout)
                    break;
                if (st == RecvStatus::Stopped) {
                    out.result = TransferResult::Stopped;
                    return out;
                }
                if (st == RecvStatus::Error) {
                    out.result = TransferResult::TransportError;
                    out.message = channel.lastError();
                    return out;
                }
                const uint16_t op = packetOpcode(packet);
                if (op == tftp::opError) {
                    out.result = TransferResult::ClientError;
                    out.message = "Client sent " + errorPacketText(packet);
                    log(out.message);
                    return out;
                }
                // The length check protects the read of the block number in bytes 2 and 3.
                if (op == tftp::opAck && packet.size() >= 4 && get16(packet.data() + 2) == 0) {
                    acknowledged = true;
                    break;
                }
                // Anything else (a repeated request, a stray packet) is not an answer to the OACK.
            }
        }
    }

    // Blocks are counted from 1 without limit; on the wire the number wraps to 0 after 65535.
    const uint64_t totalBlocks = data.size() / blockSize + 1; // the last one is short, maybe empty
    uint64_t base = 1;                                          // first block not yet acknowledged
    int retries = 0;
    const auto blockBytes = [&](uint64_t block) {
        const uint64_t offset = (block - 1) * blockSize;
        // Limiting the offset keeps the subtraction from going below zero.
        return std::min<uint64_t>(blockSize, data.size() - std::min<uint64_t>(offset, data.size()));
    };
    std::vector<uint8_t> dataPacket;
    dataPacket.reserve(blockSize + 4);
    while (base <= totalBlocks) {
        // Counts time-outs in a row, not over the whole transfer, since each step forward sets it
        // back to 0.
        if (retries > config.maxRetries) {
            out.result = TransferResult::TimedOut;
            out.message = "No acknowledgement of block " + std::to_string(base);
            log(out.message);
            return out;
        }
        // The window shrinks at the end of the file: base 5 with a window of 4 and six blocks in
        // all sends only 5 and 6.
        const uint64_t last = std::min<uint64_t>(base + windowSize - 1, totalBlocks);
        for (uint64_t block = base; block <= last; ++block) {
            dataPacket.clear();
            put16(dataPacket, tftp::opData);
            put16(dataPacket, static_cast<uint16_t>(block & 0xFFFF));
            const uint64_t offset = (block - 1) * blockSize;
            const uint64_t n = blockBytes(block);
            dataPacket.insert(dataPacket.end(), data.begin() + static_cast<ptrdiff_t>(offset),
                              data.begin() + static_cast<ptrdiff_t>(offset + n));
            if (!channel.send(dataPacket.data(), dataPacket.size())) {
                out.result = TransferResult::TransportError;
                out.message = channel.lastError();
                return out;
            }
        }
        // Starts after the whole window has been handed to the channel, so slow sending does not
        // eat into the wait for the answer.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        bool advanced = false;
        while (!advanced) {
            const RecvStatus st = receiveUntil(channel, deadline, packet);
            if (st == RecvStatus::Timeout) {
                ++retries;
                log("Time-out waiting for block " + std::to_string(last) + ", sending again from " +
                    std::to_string(base));
                // Base has not moved, so the outer loop sends the same window again from its first
                // block.
                break;
            }
            if (st == RecvStatus::Stopped) {
                out.result = TransferResult::Stopped;
                return out;
            }
            if (st == RecvStatus::Error) {
                out.result = TransferResult::TransportError;
                out.message = channel.lastError();
                return out;
            }
            const uint16_t op = packetOpcode(packet);
            if (op == tftp::opError) {
                out.result = TransferResult::ClientError;
                out.message = "Client sent " + errorPacketText(packet);
                log(out.message);
                return out;
            }
            if (op != tftp::opAck || packet.size() < 4)
                continue;
            // Map the 16-bit number onto the blocks in flight: base-1 (a repeat) .. last.
            const uint16_t wire = get16(packet.data() + 2);
            // The subtraction wraps at 16 bits, so it works across the turn of the number. With
            // base 65535 and last 65538, a wire value of 1 gives 1 - 65534 = 3 ahead, which is
            // block 65537. With base 10 and last 13, an old 8 gives 65535 ahead, far beyond last,
            // and is dropped.
            const uint64_t ahead = static_cast<uint16_t>(wire - static_cast<uint16_t>((base - 1) & 0xFFFF));
            const uint64_t acked = base - 1 + ahead;
            if (ahead == 0 || acked > last)
                continue; // a repeated or stale acknowledgement must not trigger a resend
            // An acknowledgement covers all blocks up to its number: if 1 to 4 were sent and 2
            // comes back, the next window starts at 3.
            base = acked + 1;
            retries = 0;
            advanced = true;
            // The last block is usually short, so the product is limited: two blocks of 512 would
            // report 1024 for a file of 1000 bytes.
            if (progress)
                progress(out.fileName, data.size(), std::min<uint64_t>(acked * blockSize, data.size()));
            // An acknowledgement inside the window means the rest was lost: continue from there.
        }
    }
    // Reached only once the last block is acknowledged; sending it is not enough.
    out.result = TransferResult::Completed;
    log("Sent \"" + printable(out.fileName) + "\", " + std::to_string(data.size()) + " bytes");
    return out;
}

} // namespace distsrv
