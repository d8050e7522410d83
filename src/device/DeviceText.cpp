/*
 * Converts between UTF-16 text and the one-byte-per-character form used on the device line, makes
 * control characters visible, and reads decimal integers strictly. The functions share no state.
 * toDeviceBytes can lose characters, so fromDeviceBytes restores only text whose characters are
 * all at most 0xFF.
 */
#include "DeviceText.h"

#include <cstdint>
#include <limits>

QByteArray toDeviceBytes(QStringView text) {
    // Written through a raw pointer: this runs on every received reply buffer (up to 2048 bytes).
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const char16_t* in = text.utf16();
    const qsizetype n = text.size();
    qsizetype written = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c <= 0xFF) {
            out[written++] = static_cast<char>(c);
            continue;
        }
        out[written++] = '?';
        // A well-formed surrogate pair is one character, so it yields one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1]))
            ++i;
    }
    // A surrogate pair takes two units but writes one byte, so written can end below n; the cut
    // drops the uninitialized tail.
    bytes.truncate(written);
    return bytes;
}

QString fromDeviceBytes(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.data(), bytes.size());
}

QString shownText(QStringView text) {
    QString shown = text.toString();
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

bool tryParseInt32(QStringView text, int& value) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Empty text and a lone sign both end here.
    if (i == text.size())
        return false;
    // Accumulate as a negative number so that the minimum fits without overflow.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int64_t acc = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        acc = acc * 10 - (c - u'0');
        // Checking after each digit keeps acc far inside 64 bits, however long the text is.
        if (acc < lowest)
            return false;
    }
    if (!negative) {
        // "2147483648" without a minus passes the check above but is one too large here.
        if (-acc > std::numeric_limits<std::int32_t>::max())
            return false;
        acc = -acc;
    }
    value = static_cast<int>(acc);
    return true;
}

int strToIntDef(QStringView text, int defaultValue) {
    int value = defaultValue;
    return tryParseInt32(text, value) ? value : defaultValue;
}
