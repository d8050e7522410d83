// A plan is read whole or refused whole, naming the file and the line.
#include "PlanFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The problem is only the start of the expected message, so a row may stop before the wording
// ends. The text ends at its first NUL, so a row cannot hold a NUL byte.
struct TBadPlan {
    const char* text;
    const char* problem;
};

class PlanRefusal : public ::testing::TestWithParam<TBadPlan> {};

TEST_P(PlanRefusal, NamesFileAndLine) {
    TPlan plan;
    // The false leaves the channels unconfirmed, which the rows with C,A and A,LB depend on:
    // ConfirmedChannelsAreTaken passes true and gets LA and E accepted.
    const QString problem = parsePlan(QStringLiteral("school.ini"), QByteArray(GetParam().text), false, plan);
    // An accepted plan gives an empty problem, which starts with none of these texts, so it fails
    // here as well.
    EXPECT_TRUE(problem.startsWith(QString::fromUtf8(GetParam().problem))) << problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlanRefusal,
    ::testing::Values(
        TBadPlan{"[default]\ntalk-range = 3\ncolour = red\n", "school.ini:3: unknown key \"colour\""},
        TBadPlan{"[HL1]\nname = Far Too Long Name\n", "school.ini:2: a name has at most 12"},
        TBadPlan{"[HL1]\nname =\n", "school.ini:2: a name cannot be empty"},
        TBadPlan{"[HL1]\ntalk-range = 2\nname =   \n", "school.ini:3: a name cannot be empty"},
        TBadPlan{"[default]\nname = Room\n", "school.ini:2: a name belongs to one microphone"},
        TBadPlan{"[HL1]\nname = \"Quoted\"\n", "school.ini:2: a name holds only"},
        TBadPlan{"[HL1]\nchannels = A\n", "school.ini:2: channels takes two"},
        TBadPlan{"[HL1]\nchannels = B,B\n", "school.ini:2: the two switch positions"},
        TBadPlan{"[HL1]\r\nchannels = C,A\r\n", "school.ini:2: channels C, D and E"},
        TBadPlan{"[HL1]\nchannels = A,LB\n", "school.ini:2: legacy channels"},
        TBadPlan{"[HL1]\ntalk-range = 0\n", "school.ini:2: talk-range takes"},
        TBadPlan{"talk-range = 2\n", "school.ini:1: a setting before the first section"},
        TBadPlan{"[HL1]\n[HL2]\n\n[HL1]\n",
                 "school.ini:4: a second section for HL1 (the first is on line 1)"},
        TBadPlan{"[default]\n[default]\n", "school.ini:2: a second [default]"},
        TBadPlan{"[HL1]\ntalk-range = 2\ntalk-range = 3\n", "school.ini:3: talk-range given twice"},
        TBadPlan{"[HL1\n", "school.ini:1: a section line"},
        TBadPlan{"[HL1]\njust words\n", "school.ini:2: expected key = value"},
        TBadPlan{"# nothing\n", "school.ini: no section"},
        TBadPlan{"[HL1]\nname = \xff\n", "school.ini: not UTF-8"},
        // The file's text comes back escaped: an ESC or BEL in it must not drive the terminal.
        TBadPlan{"[HL1]\nchannels = \x1b[2J\n",
                 "school.ini:2: channels takes two channels A to E, LA or LB (or 0 to 6), such as A,B; not "
                 "\"\\u001b[2J\""},
        TBadPlan{"[HL\a1]\n[HL\a1]\n",
                 "school.ini:2: a second section for HL\\u00071 (the first is on line 1)"},
        TBadPlan{"[HL1]\nvol\x1b]0;x\aume = 1\n", "school.ini:2: unknown key \"vol\\u001b]0;x\\u0007ume\""},
        TBadPlan{"[HL1]\ntalk-range = 9\xc2\x9b\n",
                 "school.ini:2: talk-range takes a level from 1 to 5, not \"9\\u009b\""},
        TBadPlan{"[HL1]\nname = Ab\x1b[2Jlonger!\n",
                 "school.ini:2: a name has at most 12 characters (\"Ab\\u001b[2J"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(PlanFile, SectionsOverTheDefaults) {
    TPlan plan;
    // The text also covers both comment signs, a blank line and keys with and without spaces
    // around the equals sign.
    const QByteArray text = "# school\n[default]\nchannels = A,B\ntalk-range = 3\n\n[HL1]\nname = Room 12\n"
                            "; louder in the hall\n[HL2]\nname=Hall\ntalk-range=5\n";
    // An empty string is the sign of success; the test stops otherwise, as the plan would mean
    // nothing.
    ASSERT_EQ(parsePlan(QStringLiteral("p.ini"), text, false, plan), QString());
    // The [default] section is not counted among the sections.
    ASSERT_EQ(plan.sections.size(), 2u);
    EXPECT_EQ(plan.sections[1].line, 9);

    // HL1 gives just a name, so the channels A,B (0 and 1) and the range 3 come from the defaults,
    // while HL2 below replaces the range with its own 5.
    const TPlanSettings one = plan.wantedFor(QStringLiteral("HL1"));
    EXPECT_EQ(one.name, QStringLiteral("Room 12"));
    EXPECT_EQ(one.channel1, 0);
    EXPECT_EQ(one.channel2, 1);
    EXPECT_EQ(one.talkRange, 3);
    const TPlanSettings hall = plan.wantedFor(QStringLiteral("HL2"));
    EXPECT_EQ(hall.name, QStringLiteral("Hall"));
    EXPECT_EQ(hall.talkRange, 5);
    // A microphone without a section still gets the defaults, but no name, since a name under
    // [default] is refused.
    const TPlanSettings other = plan.wantedFor(QStringLiteral("HL9"));
    EXPECT_FALSE(other.name.has_value());
    EXPECT_EQ(other.talkRange, 3);
}

// Editors on Windows start a UTF-8 file with a byte order mark (and end lines with CR LF); such a plan
// was refused as "not UTF-8 text". Only a leading mark is skipped: one inside a line is still text.
TEST(PlanFile, ALeadingByteOrderMarkIsSkipped) {
    TPlan plan;
    ASSERT_EQ(parsePlan(QStringLiteral("p.ini"), "\xEF\xBB\xBF[HL1]\r\nname = Caf\xC3\xA9\r\ntalk-range = 2\r\n", false, plan),
              QStringLiteral("p.ini:2: a name holds only printable ASCII characters other than the double quote ('\u00e9' "
                             "is not one)"));
    ASSERT_EQ(parsePlan(QStringLiteral("p.ini"), "\xEF\xBB\xBF[HL1]\r\nname = Hall\r\ntalk-range = 2\r\n", false, plan),
              QString());
    // The same plan went through the refused read above, so a count of one also shows that nothing
    // of that read was left behind.
    ASSERT_EQ(plan.sections.size(), 1u);
    EXPECT_EQ(plan.wantedFor(QStringLiteral("HL1")).name, QStringLiteral("Hall"));
    EXPECT_EQ(plan.wantedFor(QStringLiteral("HL1")).talkRange, 2);
    EXPECT_TRUE(parsePlan(QStringLiteral("p.ini"), "[HL1]\nname = Hall\n\xEF\xBB\xBF[HL2]\n", false, plan)
                    .startsWith(QStringLiteral("p.ini:3: ")));
}

TEST(PlanFile, ConfirmedChannelsAreTaken) {
    TPlan plan;
    // With true the legacy and upper channels pass. A to E stand for 0 to 4 and LA for 5, so "LA,
    // e" gives 5 and 4; the space after the comma and the small letter are accepted.
    ASSERT_EQ(parsePlan(QStringLiteral("p.ini"), "[HL1]\nchannels = LA, e\n", true, plan), QString());
    EXPECT_EQ(plan.wantedFor(QStringLiteral("HL1")).channel1, 5);
    EXPECT_EQ(plan.wantedFor(QStringLiteral("HL1")).channel2, 4);
}

} // namespace
