#pragma once
// Text <-> bytes for the microphone's line and for pattern matching, and the integer reading every
// layer shares. One byte per character: Latin-1 stands in for the ANSI code page of the original
// platform.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// One byte per character. A character that Latin-1 cannot represent becomes one "?" (a character
// outside the basic plane counts as one character, not as its two UTF-16 halves).
QByteArray toDeviceBytes(QStringView text);

// Every byte becomes the character of the same code (NUL and bytes 0x80-0xFF included).
QString fromDeviceBytes(QByteArrayView bytes);

// The one definition of a reply's line end, for the link that gathers lines and the reply patterns
// (TPcrePattern::ReplyLines): a carriage return or a line feed; CR LF is one end. Nothing else ends a
// line, so a name may hold VT, FF or 0x85 (the ellipsis of Windows-1252, which a paste can bring).
constexpr bool isReplyLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Text the microphone sent, for showing: each control character (C0, DEL and C1, which a name may hold
// since only CR and LF end its line) becomes U+FFFD, so it can neither break a label's line nor vanish.
QString shownText(QStringView text);

// A valid integer is an optional "+" or "-" followed by one or more ASCII digits, nothing else
// (no blanks, no hexadecimal), and fits a signed 32-bit integer. Returns false and leaves value
// alone otherwise.
bool tryParseInt32(QStringView text, int& value);

// tryParseInt32, or defaultValue when the text is not a valid integer.
int strToIntDef(QStringView text, int defaultValue);
