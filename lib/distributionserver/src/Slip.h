#pragma once
// SLIP framing (RFC 1055) of the TFTP packets that travel over the serial line.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace distsrv {

inline constexpr uint8_t slipEnd = 0xC0;
inline constexpr uint8_t slipEsc = 0xDB;
inline constexpr uint8_t slipEscEnd = 0xDC;
inline constexpr uint8_t slipEscEsc = 0xDD;

// Appends END, the escaped packet and END. The END in front (RFC 1055's advice) ends whatever noise
// came before on the line as a frame of its own: a tty still echoing when the loader's first bytes
// arrived once sent that echo, which then merged with the first answer and had the loader drop it.
// Receivers skip the empty frame between two packets.
void slipEncode(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// Turns a byte stream into packets. Frames longer than maxFrame are dropped whole (line noise or a
// peer that never sends END must not grow the buffer without bound).
class SlipDecoder {
public:
    explicit SlipDecoder(size_t maxFrame) : maxFrame(maxFrame) {}

    // Feeds bytes; every completed non-empty frame is appended to frames.
    void feed(const uint8_t* data, size_t size, std::vector<std::vector<uint8_t>>& frames);

private:
    size_t maxFrame;
    std::vector<uint8_t> frame;
    bool escaped = false;
    bool overflow = false;
};

} // namespace distsrv
