/*
 * Turns packets into SLIP frames and a received byte stream back into packets; the decoder keeps
 * its partial frame and flags between calls, so a frame may arrive in pieces.
 */
#include "Slip.h"

namespace Slip {

QByteArray encode(const QByteArray& packet, bool leadingEnd) {
    QByteArray out;
    // Room for both End bytes and one escape per 16 bytes; more escapes make the array grow.
    out.reserve(packet.size() + packet.size() / 16 + 2);
    if (leadingEnd)
        out.append(End);
    for (const char c : packet) {
        if (c == End) {
            out.append(Esc);
            out.append(EscEnd);
        } else if (c == Esc) {
            out.append(Esc);
            out.append(EscEsc);
        } else {
            out.append(c);
        }
    }
    out.append(End);
    return out;
}

QList<QByteArray> Decoder::feed(const QByteArray& bytes) {
    QList<QByteArray> packets;
    for (const char c : bytes) {
        if (c == End) {
            // Two End bytes in a row, as leadingEnd can cause, give no empty packet.
            if (!overflow && !current.isEmpty())
                packets.append(current);
            current.clear();
            escaped = false;
            overflow = false;
            continue;
        }
        char value = c;
        if (escaped) {
            escaped = false;
            if (c == EscEnd)
                value = End;
            else if (c == EscEsc)
                value = Esc;
            // Any other byte after ESC is a protocol violation; RFC 1055 keeps the byte as it is.
        } else if (c == Esc) {
            escaped = true;
            continue;
        }
        if (overflow)
            continue;
        // A frame of exactly maxFrameSize decoded bytes passes; one more discards it whole, and
        // the rest is skipped until the next End.
        if (current.size() >= maxFrameSize) {
            overflow = true;
            current.clear();
            continue;
        }
        current.append(value);
    }
    return packets;
}

void Decoder::reset() {
    current.clear();
    escaped = false;
    overflow = false;
}

} // namespace Slip
