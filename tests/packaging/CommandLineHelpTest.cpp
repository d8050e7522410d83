/*
 * Checks which command lines are answered with help or version text and what the help text
 * mentions. A table of argument lists runs through one parameterised test that compares the result
 * of the switch handler; a separate test searches the text.
 */
#include "CommandLineHelp.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SwitchCase {
    const char* name;
    QStringList arguments;
    bool handled;
};

// GoogleTest finds this overload by the parameter's type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpSwitchTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(HelpSwitchTest, AnswersOnlyHelpAndVersion) {
    EXPECT_EQ(handleHelpSwitches(GetParam().arguments), GetParam().handled);
}

// The program's own switches and plain words must reach the program; only help and version end it.
const SwitchCase cases[] = {
    {"GnuHelp", {QStringLiteral("--help")}, true},
    {"DashHelpAnyCase", {QStringLiteral("-HeLp")}, true},
    {"SlashQuestionMark", {QStringLiteral("/?")}, true},
    {"DashH", {QStringLiteral("-h")}, true},
    {"GnuVersion", {QStringLiteral("--version")}, true},
    {"HelpAfterProgramSwitches", {QStringLiteral("-update"), QStringLiteral("/quiet"), QStringLiteral("-?")}, true},
    {"NoArguments", {}, false},
    {"UpdateAndQuiet", {QStringLiteral("-update"), QStringLiteral("/QUIET")}, false},
    {"BareWord", {QStringLiteral("help")}, false},
    {"LongerWord", {QStringLiteral("--helpme")}, false},
    {"FileNamedHelp", {QStringLiteral("/tmp/help")}, false},
    {"TripleDash", {QStringLiteral("---help")}, false},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Arguments, HelpSwitchTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST(CommandLineHelpText, NamesEverySwitch) {
    const QString text = commandLineHelpText();
    // Covers the files the text has to mention as well as the switches.
    for (const char* word : {"-update", "-quiet", "-help", "-version", "diagnostic.log", "options.ini", "bugreport.txt"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word;
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
}

} // namespace
