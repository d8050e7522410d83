// The same received bytes in two different chunkings must leave the same values and listener calls.
// The fuzz target fuzz_reply_chunking explores this with arbitrary bytes; here the streams are made of
// the protocol's own pieces, which is where the splits that used to give wrong values live.
#include "ReplyChunkingHarness.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> input(int command, std::uint8_t firstSeed, std::uint8_t secondSeed, const QByteArray& stream) {
    std::vector<std::uint8_t> in{static_cast<std::uint8_t>(command), firstSeed, secondSeed};
    in.insert(in.end(), stream.begin(), stream.end());
    return in;
}

} // namespace

TEST(ReplyChunkingTest, StreamsOfProtocolPiecesGiveTheSameOutcomeInAnyChunking) {
    const QByteArray help = TDeviceManager::callForHelpMessage();
    const QList<QByteArray> pieces = {
        "summary=", "Name=", "Coverage = ", "Channel1 = ", "Channel2 = ", "SetDefaults", "SUMMARY=", "Room 12",
        "HM00123", "1.2.3.4", ",", ",", "\"", "\"\"", "5", "85", "12", "-3", "x", " ", "\r", "\n", "\r\n", "\r\n",
        "\r\n", help.left(30), help.mid(30), help};
    replychunking::Rig first, second;
    std::mt19937 rng(20261215);
    int differing = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray stream;
        const int count = 1 + static_cast<int>(rng() % 30);
        for (int i = 0; i < count; ++i)
            stream += pieces[static_cast<qsizetype>(rng() % pieces.size())];
        const auto in = input(static_cast<int>(rng() % 5), static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng()),
                              static_cast<std::uint8_t>(rng()), stream);
        const replychunking::Outcome outcome = replychunking::compareChunkings(first, second, in.data(), in.size());
        if (!outcome.same() && ++differing <= 3)
            ADD_FAILURE() << "stream " << stream.toStdString() << "\n  " << outcome.first.toStdString() << "\n  "
                          << outcome.second.toStdString();
    }
    EXPECT_EQ(differing, 0);
}

TEST(ReplyChunkingTest, TheOutcomeIsTheReplysValuesNotATruncatedField) {
    // The harness itself must see the faults it is there for: a summary cut inside its last field.
    replychunking::Rig rig;
    const QByteArray reply = "summary=Room 12,HM1,1.2,5,7,2,85\r\n";
    const auto in = input(0, 0, 1, reply);
    const replychunking::Outcome outcome = replychunking::compareChunkings(rig, rig, in.data(), in.size());
    EXPECT_TRUE(outcome.first.startsWith(QStringLiteral("Room 12 | HM1 | 1.2 | 5 | 7 | 2 | 85 | -1 |")))
        << outcome.first.toStdString();
    EXPECT_TRUE(outcome.first.endsWith(QStringLiteral("info,summary"))) << outcome.first.toStdString();
    EXPECT_TRUE(outcome.same()) << outcome.second.toStdString();
}
