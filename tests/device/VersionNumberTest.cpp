/*
 * Checks how THLVersionNumber is read from text, built, compared and printed. Each table row names
 * its text and the four numbers expected from it; the parameterized test builds a version from the
 * text and compares it by equalTo. The ordering test runs each pair in both directions, so a
 * comparison that ignores its argument order cannot pass. The parsing rows lean on equalTo and the
 * four-number initialization, which the ordering and constructor tests check on their own.
 */
#include "HL.Types.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    // Becomes the suffix of the test's name, so it must be unique among the rows and hold no
    // blanks or punctuation.
    const char* name;
    const char* text;
    THLVersionNumber expected;
};

class VersionText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(VersionText, Parses) {
    const ParseCase& c = GetParam();
    const THLVersionNumber v(QString::fromLatin1(c.text));
    EXPECT_TRUE(v.equalTo(c.expected)) << v.toString().toStdString();
}

// A piece that is no valid number counts as 0 and leaves the others alone: "1.x.3" gives 1, 0, 3,
// 0. In the range row 4294967296 is 2^32 and gives 0, while 2147483647, the largest signed 32-bit
// value, is kept.
INSTANTIATE_TEST_SUITE_P(
    Rows, VersionText,
    ::testing::Values(ParseCase{"Empty", "", {0, 0, 0, 0}}, ParseCase{"WhiteSpaceOnly", " \t ", {0, 0, 0, 0}},
                      ParseCase{"TwoPieces", "1.2", {1, 2, 0, 0}}, ParseCase{"Four", "1.2.3.4", {1, 2, 3, 4}},
                      ParseCase{"FifthPieceIgnored", "1.2.3.4.5", {1, 2, 3, 4}},
                      ParseCase{"InvalidPieceGivesZero", "1.x.3", {1, 0, 3, 0}},
                      ParseCase{"BlankStaysInThePiece", "1. 2.3", {1, 0, 3, 0}},
                      ParseCase{"EmptyPieces", "..7", {0, 0, 7, 0}},
                      ParseCase{"OnlyMajor", "12", {12, 0, 0, 0}},
                      ParseCase{"Negative", "-1.2", {-1, 2, 0, 0}},
                      ParseCase{"OutOf32BitRange", "4294967296.2147483647", {0, 2147483647, 0, 0}},
                      ParseCase{"CommaIsNoSeparator", "1,2", {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionNumber, Constructors) {
    const THLVersionNumber full(1, 2, 3, 4);
    EXPECT_EQ(full.major, 1);
    EXPECT_EQ(full.minor, 2);
    EXPECT_EQ(full.bugfix, 3);
    EXPECT_EQ(full.build, 4);
    EXPECT_TRUE(THLVersionNumber(5, 6).equalTo(THLVersionNumber(5, 6, 0, 0)));
    THLVersionNumber target;
    target.Assign(full);
    EXPECT_TRUE(target.equalTo(full));
}

TEST(VersionNumber, Order) {
    struct Case {
        const char* name;
        THLVersionNumber a;
        THLVersionNumber b;
        bool aHigher;
        bool bHigher;
    };
    const Case cases[] = {
        {"minorDecidesBeforeLowerFields", {1, 2, 0, 0}, {1, 1, 9, 9}, true, false},
        {"equalIsNotHigher", {1, 2, 0, 0}, {1, 2, 0, 0}, false, false},
        {"majorDecides", {2, 0, 0, 0}, {1, 99, 99, 99}, true, false},
        {"bugfix", {1, 2, 4, 0}, {1, 2, 3, 7}, true, false},
        {"build", {1, 2, 3, 5}, {1, 2, 3, 4}, true, false},
        {"numbersNotText", {1, 10, 0, 0}, {1, 9, 0, 0}, true, false},
        {"signed", {0, 0, 0, 0}, {-1, 5, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.higherThan(c.b), c.aHigher) << c.name;
        EXPECT_EQ(c.b.higherThan(c.a), c.bHigher) << c.name;
        // Equality must hold exactly when neither side is higher.
        EXPECT_EQ(c.a.equalTo(c.b), !c.aHigher && !c.bHigher) << c.name;
    }
}

TEST(VersionNumber, Texts) {
    EXPECT_EQ(THLVersionNumber(1, 23).toString(), QStringLiteral("1.23.0.0"));
    EXPECT_EQ(THLVersionNumber(1, 23).toShortString(), QStringLiteral("1.23"));
    EXPECT_EQ(THLVersionNumber(-1, 2, 3, 2147483647).toString(), QStringLiteral("-1.2.3.2147483647"));
}

} // namespace
