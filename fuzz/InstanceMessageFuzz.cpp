// What a second start sends to the first instance, as the first instance's connection receives it:
// any bytes in pieces of any size. Properties: the frame found does not depend on the pieces, a frame
// longer than the limit is refused from its header on, and whatever message decodes survives encoding,
// framing and decoding again unchanged. The input's tail also becomes parameters that must arrive
// as they were sent.
#include "FuzzCheck.h"
#include "InstanceMessage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool sameContent(const InstanceMessage::TContent& a, const InstanceMessage::TContent& b) {
    return a.params == b.params && a.xdgActivationToken == b.xdgActivationToken && a.startupId == b.startupId;
}

void roundTrip(const InstanceMessage::TContent& content) {
    QByteArray message;
    FUZZ_CHECK(InstanceMessage::unframe(InstanceMessage::frame(InstanceMessage::encode(content)), 1 << 20,
                                        message) == InstanceMessage::TFrameState::Complete);
    FUZZ_CHECK(sameContent(InstanceMessage::decode(message), content));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    // Small limits too, so refusals happen with short inputs.
    const qint64 limit = data[1] < 128 ? 64 * 1024 : data[1] % 64;
    const QByteArray stream(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    QByteArray whole;
    const InstanceMessage::TFrameState state = InstanceMessage::unframe(stream, limit, whole);
    // The server looks again after every piece and stops at the first decision.
    QByteArray received;
    QByteArray inPieces;
    InstanceMessage::TFrameState pieceState = InstanceMessage::TFrameState::Incomplete;
    for (qsizetype at = 0; at < stream.size() && pieceState == InstanceMessage::TFrameState::Incomplete;
         at += static_cast<qsizetype>(piece)) {
        received += stream.mid(at, static_cast<qsizetype>(piece));
        pieceState = InstanceMessage::unframe(received, limit, inPieces);
    }
    FUZZ_CHECK(pieceState == state && inPieces == whole);
    if (stream.size() >= InstanceMessage::HeaderBytes) {
        const quint32 announced = (quint32(quint8(stream[0])) << 24) | (quint32(quint8(stream[1])) << 16) |
                                  (quint32(quint8(stream[2])) << 8) | quint8(stream[3]);
        FUZZ_CHECK((state == InstanceMessage::TFrameState::TooLong) == (qint64(announced) > limit));
        if (state == InstanceMessage::TFrameState::Complete)
            FUZZ_CHECK(whole == stream.mid(InstanceMessage::HeaderBytes, announced));
    }

    if (state == InstanceMessage::TFrameState::Complete) {
        const InstanceMessage::TContent content = InstanceMessage::decode(whole);
        roundTrip(content);
    }

    // The same bytes as parameters: the text split at NULs, the last two pieces as the tokens.
    QList<QByteArray> parts = stream.split('\0');
    InstanceMessage::TContent sent;
    sent.startupId = QString::fromUtf8(parts.takeLast());
    if (!parts.isEmpty())
        sent.xdgActivationToken = QString::fromUtf8(parts.takeLast());
    for (const QByteArray& p : parts)
        sent.params.append(QString::fromUtf8(p));
    roundTrip(sent);
    return 0;
}
