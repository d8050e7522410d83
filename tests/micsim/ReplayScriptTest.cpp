// Reading a recorded diagnostic log into the commands and replies the simulator replays.
#include "ReplayScript.h"

#include <gtest/gtest.h>

namespace {

using Chunk = ReplayScript::Chunk;

// A log with line numbers counted from 1, on which the expectations below depend: adding or
// removing a line shifts them. The byte order mark is a literal of its own because a hex escape
// takes in all hex digits that follow, and the date starts with some. Control bytes appear as text
// such as <0x0D>, which the parser turns back into bytes.
const QByteArray recorded =
    "\xEF\xBB\xBF"
    "15Dec2026 15:29:53.853 I padmist-cli v1.0.0.0: --timeout 1 list\r\n"
    "15Dec2026 15:29:53.858 D Serial connecting to port: 5\r\n"
    "15Dec2026 15:29:53.860 D Serial Recv: stale<0x0D><0x0A>\r\n"
    "15Dec2026 15:29:53.863 D Serial Send: summary<0x0D>\r\n"
    "15Dec2026 15:29:53.863 D Serial Sent: -1\r\n"
    "15Dec2026 15:29:53.914 D Serial Recv: summary=Room 5,HL1,1.20,0,1,3,85<0x0D>\r\n"
    "15Dec2026 15:29:53.920 D Serial Recv: <0x0A>\r\n"
    "15Dec2026 15:29:53.921 D Device Manager: Got Summary Response.\r\n"
    "garbage Serial Send: summary<0x0D>\r\n"
    "15Dec2026 15:29:54.070 D Serial Send: channel1=1<0x0D>channel2=0<0x0D>\r\n"
    "15Dec2026 15:29:54.120 D Serial Recv: Channel1 = 1<0x0D><0x0A>Channel2 = 0<0x0D><0x0A>\r\n"
    "15Dec2026 23:59:59.990 D Serial Send: summary<0x0D>\r\n"
    // Past midnight on the next day.
    "16Dec2026 00:00:00.040 D Serial Recv: summary=Lab 2,HL1,1.20,1,0,4,85<0x0D><0x0A>\r\n"
    "16Dec2026 00:00:01.000 D Serial Send: RENAME x<0x0D>\r\n";

TEST(ReplayScript, ReadsCommandsRepliesAndDelaysAndReportsWhatItCannotUse) {
    QStringList unusable;
    const ReplayScript script = ReplayScript::parse(recorded, &unusable);
    // Four usable Send lines make four exchanges. The one marked garbage has no time stamp and is
    // left out.
    ASSERT_EQ(script.exchanges().size(), 4);
    const auto& first = script.exchanges().at(0);
    EXPECT_EQ(first.command, QList<QByteArray>{"summary"});
    EXPECT_EQ(first.logLine, 4);
    ASSERT_EQ(first.reply.size(), 2);
    // Counted from the Send line: 53.914 - 53.863 is 51 ms. The second chunk is also measured from
    // there and not from the first chunk, giving 57 instead of 6.
    EXPECT_EQ(first.reply.at(0).delayMs, 51);
    EXPECT_EQ(first.reply.at(0).bytes, QByteArray("summary=Room 5,HL1,1.20,0,1,3,85\r"));
    EXPECT_EQ(first.reply.at(1).delayMs, 57);
    EXPECT_EQ(first.reply.at(1).bytes, QByteArray("\n"));
    // One Send line with two commands is split at each CR, and the CR itself is dropped.
    EXPECT_EQ(script.exchanges().at(1).command, (QList<QByteArray>{"channel1=1", "channel2=0"}));
    EXPECT_EQ(script.exchanges().at(1).reply.at(0).bytes, QByteArray("Channel1 = 1\r\nChannel2 = 0\r\n"));
    // From 23:59:59.990 to 00:00:00.040 is 50 ms only if the date is taken into account; the times
    // alone would give a negative number.
    EXPECT_EQ(script.exchanges().at(2).reply.at(0).delayMs, 50);
    EXPECT_TRUE(script.exchanges().at(3).reply.isEmpty());

    // Ordinary log lines, such as the Sent result and the Device Manager message, are passed over
    // without a report.
    ASSERT_EQ(unusable.size(), 2) << unusable.join(u'\n').toStdString();
    EXPECT_TRUE(unusable.at(0).startsWith(QStringLiteral("line 3: received before any command")));
    EXPECT_TRUE(unusable.at(1).startsWith(QStringLiteral("line 9: no time stamp")));
}

TEST(ReplayScript, AnswersInRecordedOrderThenRepeatsTheLastAndIgnoresTheUnknown) {
    // Parsed afresh and not const, because take() moves the script forward.
    ReplayScript script = ReplayScript::parse(recorded);
    // Filled by take(). The test looks at it only after a Complete match.
    QList<Chunk> reply;
    const auto firstBytes = [&reply] {
        return reply.isEmpty() ? QByteArray() : reply.first().bytes;
    };

    EXPECT_EQ(script.take("summary", reply), ReplayScript::Match::Complete);
    EXPECT_TRUE(firstBytes().startsWith("summary=Room 5"));
    // The second summary is found although the channel exchange lies in between. That one is not
    // lost and is answered further down.
    EXPECT_EQ(script.take("summary", reply), ReplayScript::Match::Complete);
    EXPECT_TRUE(firstBytes().startsWith("summary=Lab 2"));
    EXPECT_EQ(script.take("summary", reply), ReplayScript::Match::Complete);
    EXPECT_TRUE(firstBytes().startsWith("summary=Lab 2")) << "polling goes on past the log";

    // A command of two lines is answered once both came.
    EXPECT_EQ(script.take("channel1=1", reply), ReplayScript::Match::Partial);
    EXPECT_EQ(script.take("channel2=0", reply), ReplayScript::Match::Complete);
    EXPECT_EQ(firstBytes(), QByteArray("Channel1 = 1\r\nChannel2 = 0\r\n"));
    // A different second line: no answer, and a recorded command right after still gets its own.
    EXPECT_EQ(script.take("channel1=1", reply), ReplayScript::Match::Partial);
    EXPECT_EQ(script.take("summary", reply), ReplayScript::Match::Complete);
    // The abandoned channel1 line must not linger, or it would be joined with whatever command
    // comes next.
    EXPECT_TRUE(script.pending().isEmpty());

    // The whole command text is compared, so a different name is no match.
    EXPECT_EQ(script.take("RENAME y", reply), ReplayScript::Match::None);
    // Complete with an empty reply differs from None: the command is in the log, but nothing was
    // received after it. The list must also have been emptied of the summary from the earlier
    // call.
    EXPECT_EQ(script.take("RENAME x", reply), ReplayScript::Match::Complete);
    EXPECT_TRUE(reply.isEmpty()) << "the microphone did not answer in the log";
}

} // namespace
