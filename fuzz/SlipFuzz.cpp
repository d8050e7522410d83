// The flashing library's SLIP decoder on arbitrary bytes: the frames do not depend on how the stream is
// split, none is longer than the limit or empty, and every frame survives encoding and decoding.
#include "Slip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

constexpr std::size_t maxFrame = 600;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // The first byte sets the size of the pieces of the second feeding.
    const std::size_t piece = 1 + data[0] % 17;
    ++data;
    --size;

    std::vector<std::vector<std::uint8_t>> whole;
    distsrv::SlipDecoder first(maxFrame);
    first.feed(data, size, whole);

    std::vector<std::vector<std::uint8_t>> pieces;
    distsrv::SlipDecoder second(maxFrame);
    for (std::size_t at = 0; at < size; at += piece)
        second.feed(data + at, std::min(piece, size - at), pieces);
    check(whole == pieces);

    for (const auto& frame : whole) {
        check(!frame.empty() && frame.size() <= maxFrame);
        std::vector<std::uint8_t> encoded;
        distsrv::slipEncode(frame.data(), frame.size(), encoded);
        std::vector<std::vector<std::uint8_t>> again;
        distsrv::SlipDecoder third(maxFrame);
        third.feed(encoded.data(), encoded.size(), again);
        check(again.size() == 1 && again.front() == frame);
    }
    return 0;
}
