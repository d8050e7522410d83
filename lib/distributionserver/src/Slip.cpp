/*
 * Escapes whole packets into SLIP frames without keeping state, and rebuilds packets from a byte
 * stream with a decoder that holds the unfinished frame, a pending escape and the overflow mark
 * between calls, so input may be split at any byte.
 */
#include "Slip.h"

namespace distsrv {

void slipEncode(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    out.reserve(out.size() + size + size / 32 + 2);
    out.push_back(slipEnd);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        // A frame byte inside the data must not end the frame: the payload 01 C0 goes out as C0 01
        // DB DC C0.
        if (b == slipEnd) {
            out.push_back(slipEsc);
            out.push_back(slipEscEnd);
        } else if (b == slipEsc) {
            out.push_back(slipEsc);
            out.push_back(slipEscEsc);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(slipEnd);
}

void SlipDecoder::feed(const uint8_t* data, size_t size, std::vector<std::vector<uint8_t>>& frames) {
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = data[i];
        if (b == slipEnd) {
            if (!overflow && !frame.empty())
                frames.push_back(std::move(frame));
            frame.clear();
            escaped = false;
            overflow = false;
            continue;
        }
        if (escaped) {
            escaped = false;
            // RFC 1055 keeps a byte after ESC that is neither ESC_END nor ESC_ESC as it is.
            if (b == slipEscEnd)
                b = slipEnd;
            else if (b == slipEscEsc)
                b = slipEsc;
        } else if (b == slipEsc) {
            escaped = true;
            continue;
        }
        if (overflow)
            continue;
        if (frame.size() >= maxFrame) {
            // The rest of the long frame is skipped until the next END, which clears the mark so
            // that the following frame is taken again.
            overflow = true;
            frame.clear();
            continue;
        }
        frame.push_back(b);
    }
}

} // namespace distsrv
