#pragma once
// Raw pictures: what tools/rawpicture writes and Pictures reads. The header is followed by
// width * height premultiplied ARGB32 pixels, each a 32-bit number in the machine's byte order.

#include <QtGlobal>

#include <cstring>

namespace RawPicture {

inline constexpr char Magic[8] = {'P', 'D', 'R', 'A', 'W', '1', '\0', '\0'};

struct THeader {
    char magic[8];
    quint32 width;
    quint32 height;
};
static_assert(sizeof(THeader) == 16);

} // namespace RawPicture
