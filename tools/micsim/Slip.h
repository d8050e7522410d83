#pragma once
// SLIP framing (RFC 1055) for packets carried over a serial line.

#include <QByteArray>
#include <QList>

namespace Slip {

constexpr char End = '\xC0';
constexpr char Esc = '\xDB';
constexpr char EscEnd = '\xDC';
constexpr char EscEsc = '\xDD';

// The packet with END and ESC bytes escaped, followed by END. With leadingEnd an END also goes first,
// which flushes line noise on the receiver; the microphone's own frames carry none.
QByteArray encode(const QByteArray& packet, bool leadingEnd = false);

// Gathers received bytes into packets. Empty frames (two ENDs in a row) are dropped; a frame that grows
// beyond maxFrameSize is discarded up to its END, so noise cannot make the buffer grow without bound.
class Decoder {
public:
    explicit Decoder(int maxFrameSize = 70000) : maxFrameSize(maxFrameSize) {}

    // Feeds bytes and returns the packets they completed, in order.
    QList<QByteArray> feed(const QByteArray& bytes);
    void reset();
    // Bytes of the frame not yet ended.
    qsizetype pending() const { return current.size(); }

private:
    int maxFrameSize;
    QByteArray current;
    bool escaped = false;
    bool overflow = false;
};

} // namespace Slip
