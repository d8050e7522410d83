#pragma once
// The TFTP read-side server (RFC 1350) with option negotiation (RFC 2347): blksize (RFC 2348),
// timeout and tsize (RFC 2349) and windowsize (RFC 7440). Unknown options are ignored. It knows
// nothing of the transport: every transfer runs over a PacketChannel.

#include "Channel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace distsrv {

namespace tftp {
inline constexpr uint16_t opRrq = 1;
inline constexpr uint16_t opWrq = 2;
inline constexpr uint16_t opData = 3;
inline constexpr uint16_t opAck = 4;
inline constexpr uint16_t opError = 5;
inline constexpr uint16_t opOack = 6;

inline constexpr uint16_t errUndefined = 0;
inline constexpr uint16_t errNotFound = 1;
inline constexpr uint16_t errAccess = 2;
inline constexpr uint16_t errIllegal = 4;
inline constexpr uint16_t errOptions = 8;
} // namespace tftp

struct TftpRequest {
    uint16_t opcode = 0;
    std::string fileName;
    std::string mode;
    // In the order sent; names as sent (compare them without regard to case).
    std::vector<std::pair<std::string, std::string>> options;
};

// Reads a read or write request; nullopt when the packet is not a well-formed one.
std::optional<TftpRequest> parseRequest(const uint8_t* data, size_t size);

// A name the server may serve: a plain file name, no folder part, no "..", no control characters.
bool isServableName(const std::string& name);

// Peer-supplied text made safe for a log line: control bytes become \xNN, at most 255 characters.
// Control characters as \xNN, everything else as it is.
std::string escapeControls(const std::string& text);
std::string printable(const std::string& text);

uint16_t packetOpcode(const std::vector<uint8_t>& packet);

struct TftpSettings {
    // Wait for an acknowledgement before the window is sent again (milliseconds). A client's timeout
    // option replaces it for its transfer.
    int retransmitTimeoutMs = 2000;
    // Sends of the same window before the transfer is given up.
    int maxRetries = 5;
    uint32_t maxBlockSize = 65464;
    uint32_t maxWindowSize = 64;
    // Files larger than this are refused (they are read into memory whole).
    uint64_t maxFileSize = 64u * 1024u * 1024u;
};

enum class TransferResult {
    Completed,     // the last block was acknowledged
    Refused,       // a name that is not servable, or a write request
    NotFound,      // no such file in the folder
    ReadError,     // the file exists but cannot be read or is too large
    ClientError,   // the client sent an error packet (options refused included)
    BadRequest,    // not a well-formed request, or an unsupported mode
    TimedOut,      // no acknowledgement after all retries
    TransportError,
    Stopped,
};

const char* transferResultName(TransferResult r);

struct TransferOutcome {
    TransferResult result = TransferResult::BadRequest;
    std::string fileName;
    uint64_t fileSize = 0;
    std::string message; // a short description of a failure, empty on success
    bool octet = false;  // sent byte for byte (not converted to netascii)
};

class TftpEngine {
public:
    using LogFn = std::function<void(const std::string&)>;
    // Called with the file name, its size as sent and the bytes acknowledged so far: once when the
    // transfer starts and after every acknowledgement that advances it.
    using ProgressFn = std::function<void(const std::string&, uint64_t total, uint64_t done)>;
    // Says whether a servable name may be sent at all; a name it refuses is answered like a missing
    // file (error 1), so the folder's other files are not even confirmed to exist.
    using NameFilter = std::function<bool(const std::string&)>;

    TftpEngine(std::string folder, TftpSettings settings, LogFn log, NameFilter allowed = {});

    // Serves one request (the packet as received) over channel until the transfer ends.
    TransferOutcome serve(const std::vector<uint8_t>& requestPacket, PacketChannel& channel,
                          const ProgressFn& progress = {});

    const TftpSettings& settings() const { return config; }

private:
    void log(const std::string& line) const;
    bool sendError(PacketChannel& channel, uint16_t code, const std::string& text) const;

    std::string folder;
    TftpSettings config;
    LogFn logFn;
    NameFilter allowed;
};

} // namespace distsrv
