// The flashing library's TFTP server side over a scripted channel: the input is decoded into a request
// and then a script of what the client does (acknowledgements of the block just sent, of any number,
// repeated ones, errors, stray packets, repeated requests, silence). The engine's receive deadline is
// far away, so a "time-out" is the script's and no input ever waits.
//
// Properties: only the key set and the session's file ever go out, every data packet carries the
// right bytes of that file, and a transfer counts as completed only when the client acknowledged the
// last block after it had been sent. Progress never goes backwards or beyond the size.
#include "FuzzCheck.h"
#include "Session.h"
#include "Tftp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool empty() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>((byte() << 8) | byte()); }
    std::string text(std::size_t maxLen) {
        const std::size_t n = std::min<std::size_t>(byte() % (maxLen + 1), size - std::min(at, size));
        std::string s(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return s;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// The folder every input is served from: the two files a session may send and some it must not.
struct Folder {
    std::string path;
    std::map<std::string, std::string> files;

    Folder() {
        char name[] = "/tmp/fuzz_tftp_XXXXXX";
        FUZZ_CHECK(::mkdtemp(name) != nullptr);
        path = name;
        std::string image;
        for (int i = 0; i < 3000; ++i)
            image += static_cast<char>((i * 7 + i / 13) & 0xFF); // line ends included, for netascii
        files = {{"keyset1.txt", "key 1\nkey 2\r\n"},
                 {"firmware.uld", image},
                 {"other.uld", "another image"},
                 {"settings.ini", "[private]\nx=1\n"},
                 {"empty.uld", ""}};
        for (const auto& [file, content] : files) {
            std::ofstream out(path + "/" + file, std::ios::binary);
            out << content;
        }
        ::mkdir((path + "/folder.uld").c_str(), 0700);
    }
    ~Folder() {
        for (const auto& file : files)
            ::unlink((path + "/" + file.first).c_str());
        ::rmdir((path + "/folder.uld").c_str());
        ::rmdir(path.c_str());
    }
};

const std::vector<std::string> names = {"keyset1.txt", "KEYSET1.TXT",     "firmware.uld",     "FIRMWARE.ULD",
                                        "other.uld",   "settings.ini",    "empty.uld",        "folder.uld",
                                        "missing.uld", "../firmware.uld", "sub/firmware.uld", ""};
const std::vector<std::string> modes = {"octet", "netascii", "OcTeT", "mail", ""};
const std::vector<std::string> optionNames = {"blksize", "tsize",      "timeout", "windowsize",
                                              "BLKSIZE", "WindowSize", "x"};

void put16(std::vector<std::uint8_t>& p, std::uint16_t v) {
    p.push_back(static_cast<std::uint8_t>(v >> 8));
    p.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void putString(std::vector<std::uint8_t>& p, const std::string& s) {
    p.insert(p.end(), s.begin(), s.end());
    p.push_back(0);
}

std::vector<std::uint8_t> makeRequest(Input& in) {
    std::vector<std::uint8_t> p;
    const std::uint8_t kind = in.byte();
    if (kind % 16 == 15) { // raw bytes: whatever a broken client sends
        const std::string raw = in.text(64);
        return {raw.begin(), raw.end()};
    }
    put16(p, kind % 8 == 7 ? distsrv::tftp::opWrq : kind % 16 == 14 ? in.word() : distsrv::tftp::opRrq);
    const std::uint8_t nameChoice = in.byte();
    putString(p, nameChoice < 240 ? names[nameChoice % names.size()] : in.text(20));
    const std::uint8_t modeChoice = in.byte();
    putString(p, modeChoice < 240 ? modes[modeChoice % modes.size()] : in.text(10));
    const int options = in.byte() % 6;
    for (int i = 0; i < options; ++i) {
        const std::uint8_t optionChoice = in.byte();
        putString(p, optionChoice < 240 ? optionNames[optionChoice % optionNames.size()] : in.text(12));
        const std::uint8_t valueChoice = in.byte();
        if (valueChoice < 200)
            putString(p, std::to_string(in.word() % (valueChoice < 100 ? 600 : 70000)));
        else if (valueChoice < 250)
            putString(p, in.text(14));
        else
            return p; // an option without its value, or with an unterminated one
    }
    return p;
}

// The client's side of the conversation, as the script says, and a record of what the server sent.
class ScriptedChannel : public distsrv::PacketChannel {
public:
    ScriptedChannel(Input& in, std::size_t maxPacket) : in(in), packetLimit(maxPacket) {}

    bool send(const std::uint8_t* data, std::size_t size) override {
        FUZZ_CHECK(size <= packetLimit);
        const std::vector<std::uint8_t> p(data, data + size);
        sent.push_back(p);
        if (distsrv::packetOpcode(p) == distsrv::tftp::opData)
            lastData = p;
        return true;
    }

    distsrv::RecvStatus receive(std::vector<std::uint8_t>& packet, int) override {
        FUZZ_CHECK(++receives < 100000);
        if (in.empty())
            return distsrv::RecvStatus::Timeout;
        packet.clear();
        const std::uint8_t step = in.byte();
        switch (step % 16) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: // the block just sent, the usual answer
            if (lastData.size() >= 4)
                return ack(packet, static_cast<std::uint16_t>((lastData[2] << 8) | lastData[3]));
            return ack(packet, 0);
        case 5:
            return ack(packet, 0);
        case 6:
            return ack(packet, in.word());
        case 7: // the previous acknowledgement again
            if (!lastAck)
                return distsrv::RecvStatus::Timeout;
            return ack(packet, *lastAck);
        case 8:
        case 9:
            return distsrv::RecvStatus::Timeout;
        case 10:
            put16(packet, distsrv::tftp::opError);
            put16(packet, in.word());
            packet.insert(packet.end(), {'n', 'o'});
            if (step & 0x80)
                packet.push_back(0);
            return distsrv::RecvStatus::Packet;
        case 11: { // a repeated request
            packet = makeRequest(in);
            return distsrv::RecvStatus::Packet;
        }
        case 12: { // a packet of any opcode and length, short ACKs included
            const std::string raw = in.text(40);
            packet.assign(raw.begin(), raw.end());
            return distsrv::RecvStatus::Packet;
        }
        case 13:
            put16(packet, step & 0x80 ? distsrv::tftp::opData : distsrv::tftp::opOack);
            put16(packet, in.word());
            return distsrv::RecvStatus::Packet;
        case 14:
            return step & 0x80 ? distsrv::RecvStatus::Stopped : distsrv::RecvStatus::Error;
        default:
            return ack(packet, static_cast<std::uint16_t>(in.byte() % 8)); // low numbers, near the start
        }
    }

    std::string lastError() const override { return "scripted failure"; }
    std::size_t maxPacket() const override { return packetLimit; }

    std::vector<std::vector<std::uint8_t>> sent;
    // For each acknowledgement delivered: its number and how many packets had been sent before it.
    std::vector<std::pair<std::uint16_t, std::size_t>> acks;

private:
    distsrv::RecvStatus ack(std::vector<std::uint8_t>& packet, std::uint16_t block) {
        put16(packet, distsrv::tftp::opAck);
        put16(packet, block);
        lastAck = block;
        acks.emplace_back(block, sent.size());
        return distsrv::RecvStatus::Packet;
    }

    Input& in;
    std::size_t packetLimit;
    std::vector<std::uint8_t> lastData;
    std::optional<std::uint16_t> lastAck;
    long receives = 0;
};

std::string netascii(const std::string& in) {
    std::string out;
    for (const char c : in) {
        if (c == '\n')
            out += "\r\n";
        else if (c == '\r')
            out += std::string("\r\0", 2);
        else
            out += c;
    }
    return out;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    Input in(data, size);

    const std::uint8_t setup = in.byte();
    const std::string servedFile = setup & 1 ? "" : setup & 2 ? "other.uld" : "firmware.uld";
    static const std::size_t packetSizes[] = {516, 600, 1472, 8196, 65468};
    const std::size_t maxPacket = packetSizes[(setup >> 2) % 5];
    distsrv::TftpSettings settings;
    settings.retransmitTimeoutMs = 60000; // the script's time-outs come first
    settings.maxRetries = setup >> 5 & 3;
    settings.maxWindowSize = 1 + (setup >> 7) * 7;

    const std::vector<std::uint8_t> request = makeRequest(in);
    distsrv::TftpEngine engine(folder.path, settings, {}, [&](const std::string& name) {
        return distsrv::isServedName(name, servedFile);
    });
    ScriptedChannel channel(in, maxPacket);
    std::uint64_t lastDone = 0;
    std::uint64_t progressTotal = 0;
    bool progressStarted = false;
    const auto progress = [&](const std::string&, std::uint64_t total, std::uint64_t done) {
        FUZZ_CHECK(done <= total && done >= lastDone);
        FUZZ_CHECK(!progressStarted || total == progressTotal);
        progressStarted = true;
        progressTotal = total;
        lastDone = done;
    };
    const distsrv::TransferOutcome out = engine.serve(request, channel, progress);

    // Which file went out, if any, and the bytes expected on the wire.
    std::vector<std::size_t> dataAt; // indexes into channel.sent
    std::size_t blockLen = 512;
    for (std::size_t i = 0; i < channel.sent.size(); ++i) {
        const auto& p = channel.sent[i];
        if (distsrv::packetOpcode(p) == distsrv::tftp::opData)
            dataAt.push_back(i);
        if (distsrv::packetOpcode(p) == distsrv::tftp::opOack) {
            // name, value, name, value...: the block size the client was told
            std::vector<std::string> fields;
            std::string field;
            for (std::size_t k = 2; k < p.size(); ++k) {
                if (p[k] == 0) {
                    fields.push_back(field);
                    field.clear();
                } else {
                    field += static_cast<char>(p[k]);
                }
            }
            FUZZ_CHECK(field.empty() && fields.size() % 2 == 0 && !fields.empty());
            for (std::size_t k = 0; k < fields.size(); k += 2)
                if (lower(fields[k]) == "blksize")
                    blockLen = std::stoul(fields[k + 1]);
        }
    }
    FUZZ_CHECK(blockLen >= 8 && blockLen + 4 <= maxPacket);
    const auto req = distsrv::parseRequest(request.data(), request.size());
    if (!dataAt.empty() || out.result == distsrv::TransferResult::Completed) {
        FUZZ_CHECK(req && req->opcode == distsrv::tftp::opRrq && req->fileName == out.fileName);
        FUZZ_CHECK(distsrv::isServedName(out.fileName, servedFile) && distsrv::isServableName(out.fileName));
        const auto file = folder.files.find(out.fileName);
        FUZZ_CHECK(file != folder.files.end());
        const bool octet = lower(req->mode) == "octet";
        const std::string wire = octet ? file->second : netascii(file->second);
        FUZZ_CHECK(out.octet == octet && out.fileSize == wire.size());

        // Every data packet is the block of that file its number says.
        for (const std::size_t i : dataAt) {
            const auto& p = channel.sent[i];
            const std::uint16_t block = static_cast<std::uint16_t>((p[2] << 8) | p[3]);
            FUZZ_CHECK(block >= 1); // the files here are far too small for the number to wrap
            const std::size_t offset = (block - 1u) * blockLen;
            FUZZ_CHECK(offset <= wire.size());
            const std::size_t n = std::min(blockLen, wire.size() - offset);
            FUZZ_CHECK(std::string(p.begin() + 4, p.end()) == wire.substr(offset, n));
        }
    }
    if (out.result == distsrv::TransferResult::Completed) {
        // The last block (shorter than the others, maybe empty) was sent, and acknowledged after that.
        const std::uint16_t lastBlock = static_cast<std::uint16_t>(out.fileSize / blockLen + 1);
        std::size_t firstSent = channel.sent.size();
        for (const std::size_t i : dataAt) {
            const auto& p = channel.sent[i];
            if (static_cast<std::uint16_t>((p[2] << 8) | p[3]) == lastBlock) {
                firstSent = i;
                break;
            }
        }
        FUZZ_CHECK(firstSent < channel.sent.size());
        bool acknowledged = false;
        for (const auto& [block, sentBefore] : channel.acks)
            acknowledged = acknowledged || (block == lastBlock && sentBefore > firstSent);
        FUZZ_CHECK(acknowledged);
        FUZZ_CHECK(progressStarted && lastDone == out.fileSize);
    } else if (progressStarted) {
        FUZZ_CHECK(lastDone <= out.fileSize);
    }
    return 0;
}
