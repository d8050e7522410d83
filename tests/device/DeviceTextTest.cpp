/*
 * Checks how text and numbers are converted for the microphone link: strict reading of 32-bit
 * integers, one byte per character in both directions, and visible marks for control characters.
 * The integer rows run as separate named tests, while the other checks loop over a table or a
 * whole byte range.
 */
#include "DeviceText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// name becomes the test's suffix, so it must be unique and hold only letters and digits. value is
// ignored when valid is false.
struct IntCase {
    const char* name;
    const char16_t* text;
    bool valid;
    int value;
};

class TryParseInt32 : public ::testing::TestWithParam<IntCase> {};

TEST_P(TryParseInt32, Reads) {
    const IntCase& c = GetParam();
    // 12345 and the default -7 below are no row's value, so an untouched variable or a returned
    // default cannot pass for a parsed number.
    int value = 12345;
    EXPECT_EQ(tryParseInt32(QStringView(c.text), value), c.valid);
    EXPECT_EQ(value, c.valid ? c.value : 12345) << "an invalid text must leave the value alone";
    EXPECT_EQ(strToIntDef(QStringView(c.text), -7), c.valid ? c.value : -7);
}

// Min is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Rows, TryParseInt32,
    ::testing::Values(IntCase{"Zero", u"0", true, 0}, IntCase{"Plain", u"42", true, 42},
                      IntCase{"LeadingZeros", u"007", true, 7}, IntCase{"Negative", u"-2", true, -2},
                      IntCase{"PlusSign", u"+7", true, 7}, IntCase{"Max", u"2147483647", true, 2147483647},
                      IntCase{"Min", u"-2147483648", true, -2147483647 - 1},
                      IntCase{"JustAboveMax", u"2147483648", false, 0},
                      IntCase{"JustBelowMin", u"-2147483649", false, 0},
                      IntCase{"HugeRunOfDigits", u"99999999999999999999999999", false, 0},
                      IntCase{"Empty", u"", false, 0}, IntCase{"SignOnly", u"-", false, 0},
                      IntCase{"LeadingBlank", u" 5", false, 0}, IntCase{"TrailingBlank", u"5 ", false, 0},
                      IntCase{"Hex", u"0x10", false, 0}, IntCase{"DollarHex", u"$10", false, 0},
                      IntCase{"Fraction", u"1.5", false, 0}, IntCase{"Letter", u"x", false, 0},
                      IntCase{"NonAsciiDigit", u"\u0663", false, 0}, IntCase{"DoubleSign", u"--1", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceText, OneBytePerCharacterWithQuestionMarkForTheRest) {
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
    };
    // The emoji is two UTF-16 units but must give a single '?'. Literals are split where a
    // following hex digit would otherwise join the \x escape, and the NUL row gives its length
    // because the text would end at the NUL.
    const Case cases[] = {
        {"ascii", QStringLiteral("RENAME Room 12\r"), QByteArray("RENAME Room 12\r")},
        {"latin1", QString::fromUtf8("Zo\xc3\xab"), QByteArray("Zo\xeb")},
        {"euroSign",
         QString::fromUtf8("\xe2\x82\xac"
                           "5"),
         QByteArray("?5")},
        {"emojiIsOneCharacter",
         QString::fromUtf8("a\xf0\x9f\x98\x80"
                           "b"),
         QByteArray("a?b")},
        {"loneSurrogate", QString(QChar(0xD800)) + u"x", QByteArray("?x")},
        {"nul", QString(QChar(0)) + u"x", QByteArray("\0x", 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toDeviceBytes(c.text), c.bytes) << c.name;
}

TEST(DeviceText, EveryByteSurvivesTheRoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // Each byte becomes the code point of the same number, so 0xE9 reads as U+00E9 and nothing is
    // lost on the way back.
    const QString text = fromDeviceBytes(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0xE9].unicode(), 0xE9);
    EXPECT_EQ(toDeviceBytes(text), all);
}

// A name may hold control bytes (only CR and LF end a reply's line); shown, each is one visible mark.
TEST(DeviceText, ControlCharactersAreShownAsReplacementMarks) {
    // The length 12 is needed because of the NUL in the middle. 0x85 and 0x7F count as control
    // characters too, while 0xE9 is printable and stays.
    const QString text = fromDeviceBytes(QByteArray("a\x0b" "b\x85" "c\x7f" "d\0e\x1b" "f\xe9", 12));
    EXPECT_EQ(shownText(text), QStringLiteral("a\ufffdb\ufffdc\ufffdd\ufffde\ufffdf\u00e9"));
}

} // namespace
