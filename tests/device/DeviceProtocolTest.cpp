/*
 * Checks, without a device or a link, the text and bytes that TDeviceManager's static helpers
 * build for commands and what they accept as replies. Input goes straight into a builder or
 * parser, and the result is compared with an exact expected value, mostly from a table whose row
 * name appears in the failure message. Summary replies have their own parameterised suite, and two
 * tests feed in every byte value or pseudo-random noise. Where a parser has an output argument,
 * tests often preset it to a marker, so a rejected reply can be shown to leave it alone. The tests
 * share no mutable state and can run in any order.
 */
#include "DeviceMgr.h"
#include "DeviceText.h"
#include "Pcre.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Summary = TDeviceManager::TSummaryValues;

// Turns each byte into the character with the same code, 0 to 255. Passing the size keeps NUL
// bytes, which several summary rows contain; without it the text would end at the first one.
QString latin1(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

TEST(DeviceProtocol, CommandTexts) {
    struct Case {
        const char* name;
        QString actual;
        const char* expected;
    };
    // A carriage return ends each command, so the channels text is really two commands sent
    // together. Numbers are written as given: -2 is neither clamped nor refused. Line breaks
    // inside an argument are replaced one for one, so "a\rSetDefaults\n" becomes "a?SetDefaults?"
    // and the only carriage return left is the final one.
    const Case cases[] = {
        {"summary", TDeviceManager::summaryCommand(), "summary\r"},
        {"rename", TDeviceManager::renameCommand(QStringLiteral("Room 12")), "RENAME Room 12\r"},
        {"renameKeepsBlanks", TDeviceManager::renameCommand(QStringLiteral(" a ")), "RENAME  a \r"},
        // A pasted line break must not smuggle a second command onto the line.
        {"renameLineBreaks", TDeviceManager::renameCommand(QStringLiteral("a\rSetDefaults\n")),
         "RENAME a?SetDefaults?\r"},
        {"coverageZero", TDeviceManager::coverageCommand(0), "coverage=0\r"},
        {"coverageNegative", TDeviceManager::coverageCommand(-2), "coverage=-2\r"},
        {"channels", TDeviceManager::channelsCommand(3, 14), "channel1=3\rchannel2=14\r"},
        {"channelsNegative", TDeviceManager::channelsCommand(-1, 0), "channel1=-1\rchannel2=0\r"},
        {"restoreDefaults", TDeviceManager::restoreDefaultsCommand(), "SetDefaults\r"},
        {"loaderDropsFolder",
         TDeviceManager::loaderCommand(QStringLiteral("/data/Harlune/5081_T_AB_1_23.bin.uld")),
         "uload 5081_T_AB_1_23.bin.uld\r"},
        {"loaderPlainName", TDeviceManager::loaderCommand(QStringLiteral("5081_T_AB_1_23.bin.uld")),
         "uload 5081_T_AB_1_23.bin.uld\r"},
        {"loaderLineBreak",
         TDeviceManager::loaderCommand(QStringLiteral("x\rSetDefaults\r5081_T_AB_1_2.bin.uld")),
         "uload x?SetDefaults?5081_T_AB_1_2.bin.uld\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected)) << c.name;
}

// The line carries Latin-1, one byte per character. The accented letter, two bytes in UTF-8,
// leaves as the single byte e9, while the euro sign has no Latin-1 code and becomes a question
// mark. Decoding turns e9 back into the same letter.
TEST(DeviceProtocol, TextEncodingOnTheLine) {
    EXPECT_EQ(TDeviceManager::encodeText(
                  TDeviceManager::renameCommand(QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"))),
              QByteArray("RENAME Caf\xe9 ?\r"));
    EXPECT_EQ(TDeviceManager::decodeText(QByteArray("Name=Caf\xe9")), QString::fromUtf8("Name=Caf\xc3\xa9"));
}

// The message has the form of a TFTP read request: a two-byte opcode, then a file name, a transfer
// mode and option name and value pairs, each closed by a NUL.
TEST(DeviceProtocol, CallForHelpMessageLayout) {
    const QByteArray m = TDeviceManager::callForHelpMessage();
    // The slices below cover the message without gaps: 2+12+6+6+2+6+2+3+7 = 46. A wrong length
    // stops the test here, since the offsets would then mean nothing.
    ASSERT_EQ(m.size(), 46);
    EXPECT_EQ(m.left(2), QByteArray("\x00\x01", 2));
    // The explicit length counts the closing NUL: 11 characters plus 1. Built from the bare
    // literal, the expected array would stop before the NUL and the terminator would go unchecked.
    EXPECT_EQ(m.mid(2, 12), QByteArray("keyset1.txt\0", 12));
    EXPECT_EQ(m.mid(14, 6), QByteArray("octet\0", 6));
    EXPECT_EQ(m.mid(20, 6), QByteArray("tsize\0", 6));
    EXPECT_EQ(m.mid(26, 2), QByteArray("0\0", 2));
    EXPECT_EQ(m.mid(28, 6), QByteArray("multi\0", 6));
    EXPECT_EQ(m.mid(34, 2), QByteArray("2\0", 2));
    EXPECT_EQ(m.mid(36, 3), QByteArray("id\0", 3));
    EXPECT_EQ(m.mid(39, 7), QByteArray("ID1234\0", 7));
}

// Recognition is a comparison with the start of the data: extra bytes after the 46 are accepted,
// but one byte in front, one byte too few or one differing byte is not. The message is not
// searched for further along.
TEST(DeviceProtocol, CallForHelpBoundaries) {
    const QByteArray m = TDeviceManager::callForHelpMessage();
    QByteArray lastByteChanged = m;
    // Index 45 is the final NUL, so this row fails if the comparison stops one byte early. Writing
    // to the copy detaches it, and m keeps its original bytes for the other rows.
    lastByteChanged[45] = 'x';
    struct Case {
        const char* name;
        QByteArray data;
        bool expected;
    };
    const Case cases[] = {
        {"exact", m, true},
        {"followedByMore", m + QByteArray("\xc0 trailing", 10), true},
        {"precededByAByte", QByteArray(1, '\0') + m, false},
        {"only45Bytes", m.left(45), false},
        {"empty", QByteArray(), false},
        {"lastByteDiffers", lastByteChanged, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDeviceManager::isCallForHelp(c.data), c.expected) << c.name;
}

struct SummaryCase {
    const char* name;
    // A std::string and not a C string, because some rows hold NUL bytes and give their length
    // explicitly, such as 22 for one NUL plus the 21 characters of the reply.
    std::string text;
    bool recognised;
    // Compared only when recognised is true; rejected rows leave it as {}.
    Summary values;
};

class SummaryResponse : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryResponse, Parses) {
    const SummaryCase& c = GetParam();
    Summary out;
    // The marker is set before the call so that a rejected row can prove the parser did not write
    // a partial result.
    out.name = QStringLiteral("untouched");
    const bool ok = TDeviceManager::parseSummaryResponse(latin1(c.text), out);
    // Stops the row on a mismatch, because the branch below relies on ok agreeing with the table.
    ASSERT_EQ(ok, c.recognised);
    if (!ok) {
        EXPECT_EQ(out.name, QStringLiteral("untouched")) << "nothing is handed out when not recognised";
        return;
    }
    EXPECT_EQ(out.name, c.values.name);
    EXPECT_EQ(out.serialNumber, c.values.serialNumber);
    EXPECT_EQ(out.firmwareVersion, c.values.firmwareVersion);
    // A field that is not a valid integer does not reject the reply; it falls back to a default,
    // here 0. A leading blank is enough: " 3" gives 0, while "-1" is taken as it is.
    EXPECT_EQ(out.channel1, c.values.channel1);
    // The fallback here is 1, not 0, so "3,x,2,80" gives channels 3 and 1. Leading zeros are
    // accepted: "007" gives 7.
    EXPECT_EQ(out.channel2, c.values.channel2);
    // Falls back to 3; an explicit plus sign is valid, so "+2" gives 2.
    EXPECT_EQ(out.talkRange, c.values.talkRange);
    // Falls back to -1, which also covers an empty seventh field and one with a NUL after its
    // digit. 4294967297 is 2^32 + 1 and must give -1 too; cut down to 32 bits it would pass as 1.
    EXPECT_EQ(out.battery, c.values.battery);
}

// Arguments follow the order of the fields in the reply, and the braces below fill the struct by
// position, so reordering its members would silently swap values of the same type.
Summary values(const char* name, const char* serial, const char* version, int c1, int c2, int range,
               int battery) {
    return Summary{QString::fromLatin1(name),
                   QString::fromLatin1(serial),
                   QString::fromLatin1(version),
                   c1,
                   c2,
                   range,
                   battery};
}

// Puts a valid reply behind 2000 pseudo-random bytes to show that the parser finds it after
// arbitrary input. The fixed seed gives the same bytes on each run, and the line break before the
// key puts it at a line start whatever the last noise byte is.
std::string noiseThenSummary() {
    std::string s;
    std::mt19937 rng(7);
    while (s.size() < 2000) {
        char c = static_cast<char>(rng() % 256);
        s += c;
    }
    return s + "\r\nsummary=Mic,HM9,2.0,1,2,3,4\r\n";
}

const Summary typical = values("Room 12", "HM0012345", "1.2", 3, 4, 2, 80);

// The key must start a line, in either case, and its value must be on that same line. Only the
// first summary line counts: if it has too few fields, a good second one is not tried. Seven
// fields are needed and further ones are ignored, so six bare commas are enough. A quote opens
// quoting only at the start of a field; there, commas are text and a doubled quote stands for one.
// An unclosed quote takes in the remaining commas, leaving too few fields. Row names become test
// names, so keep them unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rows, SummaryResponse,
    ::testing::Values(
        SummaryCase{"Typical", "summary=Room 12,HM0012345,1.2,3,4,2,80", true, typical},
        SummaryCase{"CapitalKey", "SUMMARY=Room 12,HM0012345,1.2,3,4,2,80", true, typical},
        SummaryCase{"CrLfLines", "noise\r\nsummary=Room 12,HM0012345,1.2,3,4,2,80\r\nmore\r\n", true,
                    typical},
        SummaryCase{"LfLines", "noise\nsummary=Room 12,HM0012345,1.2,3,4,2,80\n", true, typical},
        SummaryCase{"CrLines", "noise\rsummary=Room 12,HM0012345,1.2,3,4,2,80\r", true, typical},
        SummaryCase{"SixFields", "summary=Room 12,HM0012345,1.2,3,4,2", false, {}},
        SummaryCase{"EightFieldsLastIgnored", "summary=Room 12,HM0012345,1.2,3,4,2,80,extra", true, typical},
        SummaryCase{"Channel2NotANumber", "summary=A,B,C,3,x,2,80", true, values("A", "B", "C", 3, 1, 2, 80)},
        SummaryCase{"AllNumbersInvalid", "summary=A,B,C,a,b,c,d", true, values("A", "B", "C", 0, 1, 3, -1)},
        SummaryCase{"TrailingCommaIsAnEmptySeventhField", "summary=A,B,C,3,4,2,", true,
                    values("A", "B", "C", 3, 4, 2, -1)},
        SummaryCase{"EmptyFields", "summary=,,,,,,", true, values("", "", "", 0, 1, 3, -1)},
        SummaryCase{"QuotedNameWithComma", "summary=\"Room, 12\",HM1,1.2,3,4,2,80", true,
                    values("Room, 12", "HM1", "1.2", 3, 4, 2, 80)},
        SummaryCase{"DoubledQuotesInside", "summary=\"say \"\"hi\"\"\",HM1,1.2,3,4,2,80", true,
                    values("say \"hi\"", "HM1", "1.2", 3, 4, 2, 80)},
        SummaryCase{"TextAfterClosingQuoteStaysInTheField", "summary=\"ab\"cd,HM1,1.2,3,4,2,80", true,
                    values("abcd", "HM1", "1.2", 3, 4, 2, 80)},
        SummaryCase{"QuoteInsideAFieldIsPlainText", "summary=a\"b,HM1,1.2,3,4,2,80", true,
                    values("a\"b", "HM1", "1.2", 3, 4, 2, 80)},
        SummaryCase{"UnterminatedQuoteSwallowsTheRest", "summary=\"Room,HM1,1.2,3,4,2,80", false, {}},
        SummaryCase{"BlanksStayInFields", "summary= Room , HM1,1.2, 3,4,2,80", true,
                    values(" Room ", " HM1", "1.2", 0, 4, 2, 80)},
        SummaryCase{"NegativeAndLeadingZeros", "summary=A,B,C,-1,007,+2,100", true,
                    values("A", "B", "C", -1, 7, 2, 100)},
        SummaryCase{"BatteryOutOf32BitRange", "summary=A,B,C,1,2,3,4294967297", true,
                    values("A", "B", "C", 1, 2, 3, -1)},
        SummaryCase{"EndsInsideField7", "summary=A,B,C,1,2,3,9", true, values("A", "B", "C", 1, 2, 3, 9)},
        SummaryCase{"KeyNotAtLineStart", "xsummary=A,B,C,1,2,3,4", false, {}},
        SummaryCase{"NulBeforeKeyIsNotALineBreak", std::string("\0summary=A,B,C,1,2,3,4", 22), false, {}},
        SummaryCase{"NulLineThenKey", std::string("\0\nsummary=A,B,C,1,2,3,4", 23), true,
                    values("A", "B", "C", 1, 2, 3, 4)},
        SummaryCase{"NulInsideField7", std::string("summary=A,B,C,1,2,3,4\0", 22), true,
                    values("A", "B", "C", 1, 2, 3, -1)},
        SummaryCase{"EmptyValue", "summary=\r\nA,B,C,1,2,3,4", false, {}},
        SummaryCase{"FirstSummaryCounts", "summary=A,B,C,1,2,3,4\r\nsummary=Z,Y,X,5,6,7,8\r\n", true,
                    values("A", "B", "C", 1, 2, 3, 4)},
        SummaryCase{"FirstSummaryHasTooFewFields", "summary=A,B\r\nsummary=Z,Y,X,5,6,7,8\r\n", false, {}},
        SummaryCase{"HighBytesInName", "summary=Caf\xe9,B,C,1,2,3,4", true,
                    values("Caf\xe9", "B", "C", 1, 2, 3, 4)},
        SummaryCase{"ThousandsOfCommas", "summary=" + std::string(5000, ','), true,
                    values("", "", "", 0, 1, 3, -1)},
        SummaryCase{"AtTheEndOf2048BytesOfNoise", noiseThenSummary(), true,
                    values("Mic", "HM9", "2.0", 1, 2, 3, 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceProtocol, NameReply) {
    struct Case {
        const char* name;
        const char* text;
        const char* value; // nullptr: not recognised
    };
    // Unlike the coverage and channel replies, this one allows no blanks around the equals sign.
    // An empty name counts as not recognised, so the caller's value stays as it was.
    const Case cases[] = {
        {"plain", "Name=Room 12", "Room 12"},
        {"lowerCaseKeyAndCrLf", "name=Room 12\r\n", "Room 12"},
        {"afterOtherLines", "junk\r\nName=Hall\r\n", "Hall"},
        {"nothingAfterEquals", "Name=\r\n", nullptr},
        {"blanksAroundEquals", "Name = Hall", nullptr},
        {"notAtLineStart", "MyName=Hall", nullptr},
    };
    for (const Case& c : cases) {
        QString value = QStringLiteral("untouched");
        EXPECT_EQ(TDeviceManager::parseNameResponse(QString::fromLatin1(c.text), value), c.value != nullptr)
            << c.name;
        EXPECT_EQ(value, c.value ? QString::fromLatin1(c.value) : QStringLiteral("untouched")) << c.name;
    }
}

// The reply patterns end a line exactly where the link does (isReplyLineEnd): CR and LF, nothing else.
// Every byte is tried inside a name; one that is no line end stays part of it.
TEST(DeviceProtocol, TheReplyPatternsEndALineWhereTheLinkDoes) {
    for (const char end : {'\r', '\n'})
        EXPECT_TRUE(isReplyLineEnd(end)) << int(end);
    // Vertical tab, form feed and 0x85 count as line ends in some regular expression newline
    // modes, so a pattern set up that way would cut a name short here.
    for (const char other : {'\x0b', '\x0c', '\x85', '\0'})
        EXPECT_FALSE(isReplyLineEnd(other)) << int(static_cast<unsigned char>(other));
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const QByteArray bytes = QByteArray("Ab") + c + "cd";
        const QString name = TDeviceManager::decodeText(bytes);
        QString value;
        ASSERT_TRUE(TDeviceManager::parseNameResponse(QStringLiteral("Name=") + name, value)) << b;
        // For CR the text is "Name=Ab", a line end, then "cd", so only "Ab" is returned; for other
        // bytes all five characters come back.
        EXPECT_EQ(value, isReplyLineEnd(c) ? QStringLiteral("Ab") : name) << b;
        TDeviceManager::TSummaryValues summary;
        const bool taken = TDeviceManager::parseSummaryResponse(
            QStringLiteral("summary=") + name + QStringLiteral(",S,1.0,1,2,3,4"), summary);
        // A line end inside the name leaves "summary=Ab" as the whole line, one field instead of
        // seven, so the reply is rejected. A comma only adds an eighth field, so that reply is
        // still taken, with "Ab" as its name.
        EXPECT_EQ(taken, !isReplyLineEnd(c)) << b;
        if (taken && c != ',') { // a comma separates the fields
            EXPECT_EQ(summary.name, name) << b;
        }
    }
}

TEST(DeviceProtocol, NumericReplies) {
    using Parser = bool (*)(const QString&, int&);
    struct Case {
        const char* name;
        Parser parse;
        const char* text;
        bool recognised;
        int value;
    };
    // Plain function pointers let one table drive all three parsers; this works only while they
    // are static and share the same signature.
    const Parser coverage = &TDeviceManager::parseTalkRangeResponse;
    const Parser ch1 = &TDeviceManager::parseChannel1Response;
    const Parser ch2 = &TDeviceManager::parseChannel2Response;
    // One blank on each side of the equals sign is accepted and none is rejected. Only digits may
    // follow up to the line end, so "-1" and "12 MHz" do not match. 99999999999 does match but
    // exceeds an int, so the reply is recognised with value 0; callers cannot tell that from a
    // real 0.
    const Case cases[] = {
        {"coverage", coverage, "Coverage = 4\r\n", true, 4},
        {"coverageLowerCase", coverage, "coverage = 0", true, 0},
        {"coverageWithoutBlanks", coverage, "Coverage=4\r\n", false, 0},
        {"coverageNoDigits", coverage, "Coverage = \r\n", false, 0},
        {"coverageNegativeIsNotDigits", coverage, "Coverage = -1\r\n", false, 0},
        {"coverageTooLargeGivesZero", coverage, "Coverage = 99999999999\r\n", true, 0},
        {"channel1", ch1, "Channel1 = 12\r\nChannel2 = 13\r\n", true, 12},
        {"channel2", ch2, "Channel1 = 12\r\nChannel2 = 13\r\n", true, 13},
        {"channel2Missing", ch2, "Channel1 = 12\r\n", false, 0},
        {"channel2OnlyLfEnds", ch2, "Channel1 = 12\nChannel2 = 13", true, 13},
        {"channelTrailingText", ch1, "Channel1 = 12 MHz\r\n", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects 555, so finding it afterwards shows that the parser did not write to the
        // value.
        int value = 555;
        EXPECT_EQ(c.parse(QString::fromLatin1(c.text), value), c.recognised) << c.name;
        EXPECT_EQ(value, c.recognised ? c.value : 555) << c.name;
    }
}

TEST(DeviceProtocol, RestoreDefaultsReply) {
    struct Case {
        const char* text;
        bool expected;
    };
    // The word must fill a whole line, in any case, but that line need not be the first.
    const Case cases[] = {{"SetDefaults", true},           {"setdefaults\r\n", true},
                          {"ok\r\nSetDefaults\r\n", true}, {"SetDefaults done", false},
                          {"xSetDefaults", false},         {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(TDeviceManager::parseRestoreDefaultsResponse(QString::fromLatin1(c.text)), c.expected)
            << c.text;
}

TEST(DeviceProtocol, MatchFirstGroupRules) {
    const TPcrePattern noGroup(QStringLiteral("^ok$"), TPcrePattern::ProtocolOptions);
    // The group admits letters on purpose, so that a successful match can still hold text that is
    // not a number, as "n=abc" does below.
    const TPcrePattern number(QStringLiteral("^n=([0-9a-z]+)$"), TPcrePattern::ProtocolOptions);
    QString text = QStringLiteral("untouched");
    EXPECT_FALSE(TDeviceManager::matchFirstGroup(QStringLiteral("ok"), noGroup, text))
        << "a match without a group";
    EXPECT_EQ(text, QStringLiteral("untouched"));
    // With these options ^ and $ apply to each line and case is ignored, so "OK" on the second
    // line matches the pattern "^ok$".
    EXPECT_TRUE(TDeviceManager::matchesPattern(QStringLiteral("x\r\nOK\r\n"), noGroup));
    EXPECT_FALSE(TDeviceManager::matchesPattern(QStringLiteral("x\r\nOK!\r\n"), noGroup));

    int value = 9;
    EXPECT_FALSE(TDeviceManager::matchFirstGroupAsInteger(QStringLiteral("nothing"), number, value));
    EXPECT_EQ(value, 9) << "no match leaves the value alone";
    EXPECT_TRUE(TDeviceManager::matchFirstGroupAsInteger(QStringLiteral("n=abc"), number, value));
    EXPECT_EQ(value, 0) << "a group that is not a valid integer gives 0";
    EXPECT_TRUE(TDeviceManager::matchFirstGroupAsInteger(QStringLiteral("N=17\nn=18"), number, value));
    EXPECT_EQ(value, 17) << "the first match counts";
}

TEST(DeviceProtocol, NoiseIsNeverARecognisedReply) {
    // The C++ standard fixes this generator's output for a given seed, so a failing round can be
    // repeated on any platform. The expectations hold for these 200 blocks; changing the seed or
    // the block size tests different data.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(2048, '\0');
        for (char& b : bytes)
            b = static_cast<char>(rng() % 256);
        const QString text = TDeviceManager::decodeText(bytes);
        // The outputs are new in each round and are only there to satisfy the signatures; what is
        // checked is the return values.
        Summary summary;
        QString name;
        int n = 0;
        EXPECT_FALSE(TDeviceManager::parseSummaryResponse(text, summary));
        EXPECT_FALSE(TDeviceManager::parseNameResponse(text, name));
        EXPECT_FALSE(TDeviceManager::parseTalkRangeResponse(text, n));
        EXPECT_FALSE(TDeviceManager::parseChannel1Response(text, n));
        EXPECT_FALSE(TDeviceManager::parseChannel2Response(text, n));
        EXPECT_FALSE(TDeviceManager::parseRestoreDefaultsResponse(text));
        // Takes the raw bytes, not the decoded text, because the call for help is a binary
        // message.
        EXPECT_FALSE(TDeviceManager::isCallForHelp(bytes));
    }
}

} // namespace
