/*
 * Turns TFTP packets into bytes and back without keeping any state. The builders write a two-byte
 * opcode, then 16-bit words in network byte order, zero-terminated strings or raw payload, as the
 * kind of packet needs. parse() goes the other way: it picks the layout by opcode and fills just
 * the Packet fields that kind carries, leaving the others at their defaults. Options travel as
 * alternating name and value strings, so requests and option acknowledgements share splitStrings()
 * and toOptions().
 */
#include "TftpPackets.h"

namespace Tftp {

namespace {

void appendOpcode(QByteArray& out, Opcode op) {
    const auto v = static_cast<quint16>(op);
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xFF));
}

void appendWord(QByteArray& out, quint16 v) {
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xFF));
}

// The casts to quint8 matter where char is signed: a byte such as 0xC8 would be sign-extended and
// spoil the high half. Bytes 01 2C give 300. The caller must have checked that i + 1 is inside the
// array.
quint16 wordAt(const QByteArray& b, qsizetype i) {
    return static_cast<quint16>((static_cast<quint8>(b[i]) << 8) | static_cast<quint8>(b[i + 1]));
}

void appendString(QByteArray& out, const QByteArray& s) {
    out.append(s);
    out.append('\0');
}

// Splits the zero-terminated strings from offset on; false when the last one lacks its terminator.
bool splitStrings(const QByteArray& b, qsizetype from, QList<QByteArray>& out) {
    qsizetype pos = from;
    // An offset at the very end yields no strings and still succeeds, so a two-byte option
    // acknowledgement parses as one without options.
    while (pos < b.size()) {
        const qsizetype end = b.indexOf('\0', pos);
        if (end < 0)
            return false;
        out.append(b.mid(pos, end - pos));
        pos = end + 1;
    }
    return true;
}

// The strings before `from` are not options: a request skips 2, its file name and mode, an option
// acknowledgement 0.
bool toOptions(const QList<QByteArray>& strings, qsizetype from, Options& out) {
    if ((strings.size() - from) % 2 != 0)
        return false;
    for (qsizetype i = from; i < strings.size(); i += 2)
        out.append(qMakePair(strings[i], strings[i + 1]));
    return true;
}

} // namespace

QByteArray readRequest(const QByteArray& fileName, const Options& options, const QByteArray& mode) {
    QByteArray out;
    appendOpcode(out, Opcode::ReadRequest);
    appendString(out, fileName);
    appendString(out, mode);
    for (const auto& [name, value] : options) {
        appendString(out, name);
        appendString(out, value);
    }
    return out;
}

QByteArray data(quint16 block, const QByteArray& payload) {
    QByteArray out;
    appendOpcode(out, Opcode::Data);
    appendWord(out, block);
    out.append(payload);
    return out;
}

QByteArray ack(quint16 block) {
    QByteArray out;
    appendOpcode(out, Opcode::Ack);
    appendWord(out, block);
    return out;
}

QByteArray error(quint16 code, const QByteArray& text) {
    QByteArray out;
    appendOpcode(out, Opcode::Error);
    appendWord(out, code);
    appendString(out, text);
    return out;
}

QByteArray optionAck(const Options& options) {
    QByteArray out;
    appendOpcode(out, Opcode::OptionAck);
    for (const auto& [name, value] : options) {
        appendString(out, name);
        appendString(out, value);
    }
    return out;
}

std::optional<Packet> parse(const QByteArray& bytes) {
    if (bytes.size() < 2)
        return std::nullopt;
    Packet p;
    const quint16 op = wordAt(bytes, 0);
    switch (op) {
    case 1:
    case 2: {
        QList<QByteArray> strings;
        if (!splitStrings(bytes, 2, strings) || strings.size() < 2)
            return std::nullopt;
        p.opcode = static_cast<Opcode>(op);
        p.fileName = strings[0];
        p.mode = strings[1];
        if (!toOptions(strings, 2, p.options))
            return std::nullopt;
        return p;
    }
    case 3:
        // Exactly four bytes is valid: the payload is then empty, which ends a file whose size is
        // a multiple of the block size.
        if (bytes.size() < 4)
            return std::nullopt;
        p.opcode = Opcode::Data;
        p.block = wordAt(bytes, 2);
        p.data = bytes.mid(4);
        return p;
    case 4:
        // An acknowledgement has no body, so extra bytes make it malformed too.
        if (bytes.size() != 4)
            return std::nullopt;
        p.opcode = Opcode::Ack;
        p.block = wordAt(bytes, 2);
        return p;
    case 5: {
        // Five bytes is the least: opcode, code and the terminator of an empty text. Bytes after
        // the terminator are ignored.
        if (bytes.size() < 5)
            return std::nullopt;
        const qsizetype end = bytes.indexOf('\0', 4);
        if (end < 0)
            return std::nullopt;
        p.opcode = Opcode::Error;
        p.errorCode = wordAt(bytes, 2);
        p.errorText = bytes.mid(4, end - 4);
        return p;
    }
    case 6: {
        QList<QByteArray> strings;
        if (!splitStrings(bytes, 2, strings) || !toOptions(strings, 0, p.options))
            return std::nullopt;
        p.opcode = Opcode::OptionAck;
        return p;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> option(const Options& options, const QByteArray& name) {
    for (const auto& [n, v] : options) {
        // When a name occurs twice, the first one wins.
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

QByteArray callForHelp() {
    // The order here is the order on the wire. The size adds up as 2 for the opcode, 12 for the
    // file name, 6 for the mode, then 8, 8 and 10 for the options: 46.
    const Options options{qMakePair(QByteArrayLiteral("tsize"), QByteArrayLiteral("0")),
                          qMakePair(QByteArrayLiteral("multi"), QByteArrayLiteral("2")),
                          qMakePair(QByteArrayLiteral("id"), QByteArrayLiteral("ID1234"))};
    return readRequest(QByteArrayLiteral("keyset1.txt"), options);
}

} // namespace Tftp
