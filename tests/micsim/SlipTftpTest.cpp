/*
 * Checks SLIP framing and TFTP packets against bytes written out by hand. The framing tests run a
 * packet through the encoder and feed the result to a decoder, whole or byte by byte, since a
 * decoder keeps an unfinished frame between calls. The packet tests build a packet, parse it back
 * and compare the fields, then give the parser broken input. The two layers meet where a TFTP
 * packet is framed for the line.
 */
#include "Slip.h"
#include "TftpPackets.h"

#include <gtest/gtest.h>

namespace {

// Takes ints because a value such as 0xC0 would be a narrowing error in a list of signed chars.
// Zero bytes are kept, which a string literal would cut off.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

struct SlipCase {
    const char* name;
    QByteArray packet;
    QByteArray frame;
};

TEST(Slip, EncodesAndDecodesEscapes) {
    const SlipCase cases[] = {
        {"plain", "abc", bytes({'a', 'b', 'c', 0xC0})},
        {"end byte", bytes({0x01, 0xC0, 0x02}), bytes({0x01, 0xDB, 0xDC, 0x02, 0xC0})},
        {"esc byte", bytes({0xDB}), bytes({0xDB, 0xDD, 0xC0})},
        {"both, adjacent", bytes({0xC0, 0xDB, 0xC0}), bytes({0xDB, 0xDC, 0xDB, 0xDD, 0xDB, 0xDC, 0xC0})},
        {"escape codes alone are data", bytes({0xDC, 0xDD}), bytes({0xDC, 0xDD, 0xC0})},
    };
    // A new decoder for every case keeps one failure from spilling into the next. In the adjacent
    // case C0 DB C0 becomes DB DC DB DD DB DC and then the closing C0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Slip::encode(c.packet), c.frame);
        Slip::Decoder d;
        const auto packets = d.feed(c.frame);
        // Must stop the test here, as the next line indexes the list.
        ASSERT_EQ(packets.size(), 1);
        EXPECT_EQ(packets[0], c.packet);
    }
    EXPECT_EQ(Slip::encode("x", true), bytes({0xC0, 'x', 0xC0}));
}

TEST(Slip, DecoderJoinsSplitInputAndDropsEmptyFrames) {
    Slip::Decoder d;
    // On the wire this is C0 01 DB DC 02 C0, then "second" and C0. The first C0 closes an empty
    // frame, so three ENDs give two packets.
    const QByteArray stream = Slip::encode(bytes({1, 0xC0, 2}), true) + Slip::encode("second");
    QList<QByteArray> got;
    for (const char c : stream) // one byte at a time, the escape split from its code
        got += d.feed(QByteArray(1, c));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], bytes({1, 0xC0, 2}));
    EXPECT_EQ(got[1], "second");
    EXPECT_EQ(d.pending(), 0);
}

// The server's frames start with END, so what a cooked line echoed before them ends as a frame of its
// own instead of spoiling the first answer; the empty frames between ENDs are no packets.
TEST(Slip, AFrameAfterAnEchoStaysWhole) {
    Slip::Decoder d;
    // The carets are printable characters, as a terminal echoes control bytes, so the echo holds
    // no END of its own.
    const QByteArray echo("^@^Akeyset1.txt^@octet^@");
    const QByteArray answer = bytes({0, 6, 't', 's', 'i', 'z', 'e', 0, '4', '6', 0});
    const QByteArray stream =
        echo + Slip::encode(answer, true) + Slip::encode(bytes({0, 3, 0, 1, 0xC0}), true);
    QList<QByteArray> got;
    for (const char c : stream)
        got += d.feed(QByteArray(1, c));
    EXPECT_EQ(got, (QList<QByteArray>{echo, answer, bytes({0, 3, 0, 1, 0xC0})}));
}

TEST(Slip, OversizedFrameIsDroppedUpToItsEnd) {
    // With a limit of 8 the 20 bytes overflow, and the rest is skipped up to the C0. The decoder
    // then has to be usable again for "ok".
    Slip::Decoder d(8);
    const auto got = d.feed(QByteArray(20, 'n') + '\xC0' + Slip::encode("ok"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], "ok");
}

TEST(TftpPackets, CallForHelpIsTheFortySixByteReadRequest) {
    // The zero bytes are added as chars because a literal would end at them. The parts add up to 2
    // + 12 + 6 + 6 + 2 + 6 + 2 + 3 + 7 = 46.
    const QByteArray expected = bytes({0x00, 0x01}) + "keyset1.txt" + '\0' + "octet" + '\0' + "tsize" + '\0' + "0" +
                                '\0' + "multi" + '\0' + "2" + '\0' + "id" + '\0' + "ID1234" + '\0';
    ASSERT_EQ(expected.size(), 46);
    EXPECT_EQ(Tftp::callForHelp(), expected);
    EXPECT_EQ(Slip::encode(Tftp::callForHelp()), expected + '\xC0');
}

TEST(TftpPackets, RoundTrips) {
    const auto rrq = Tftp::parse(Tftp::readRequest("5081_T_AB_1_23.bin.uld", {qMakePair(QByteArray("tsize"), QByteArray("0")),
                                                                              qMakePair(QByteArray("blksize"), QByteArray("1024"))}));
    ASSERT_TRUE(rrq);
    EXPECT_EQ(rrq->opcode, Tftp::Opcode::ReadRequest);
    EXPECT_EQ(rrq->fileName, "5081_T_AB_1_23.bin.uld");
    EXPECT_EQ(rrq->mode, "octet");
    // Stored as "blksize" and asked for in capitals: option names match in any case.
    EXPECT_EQ(Tftp::option(rrq->options, "BLKSIZE"), QByteArray("1024"));
    EXPECT_FALSE(Tftp::option(rrq->options, "windowsize"));

    // 65535 is the largest number the two-byte block field can hold.
    const auto data = Tftp::parse(Tftp::data(65535, "payload"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->block, 65535);
    EXPECT_EQ(data->data, "payload");

    const auto ack = Tftp::parse(Tftp::ack(258));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->opcode, Tftp::Opcode::Ack);
    EXPECT_EQ(ack->block, 258);
    // Numbers go high byte first: 258 is 0x0102, so the block is sent as 1, 2.
    EXPECT_EQ(Tftp::ack(258), bytes({0, 4, 1, 2}));

    const auto err = Tftp::parse(Tftp::error(1, "File not found"));
    ASSERT_TRUE(err);
    EXPECT_EQ(err->errorCode, 1);
    EXPECT_EQ(err->errorText, "File not found");

    const auto oack = Tftp::parse(Tftp::optionAck({qMakePair(QByteArray("tsize"), QByteArray("99"))}));
    ASSERT_TRUE(oack);
    EXPECT_EQ(oack->opcode, Tftp::Opcode::OptionAck);
    EXPECT_EQ(Tftp::option(oack->options, "tsize"), QByteArray("99"));
}

TEST(TftpPackets, MalformedPacketsAreRejected) {
    const QByteArray cases[] = {
        {},
        bytes({0}),
        bytes({0, 9, 'x', 0}),                  // unknown opcode
        bytes({0, 1, 'f', 0, 'o', 'c'}),        // mode without terminator
        bytes({0, 1, 'f', 0, 'o', 0, 'k', 0}),  // option without value
        bytes({0, 3, 0}),                       // data without block number
        bytes({0, 4, 0, 1, 9}),                 // ack with trailing bytes
        bytes({0, 5, 0, 1, 'x'}),               // error text without terminator
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Tftp::parse(c)) << c.toHex().constData();
}

} // namespace
