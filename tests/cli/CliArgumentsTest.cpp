// The command line is read whole before any microphone is touched: every usage error shows here.
#include "CliArguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TCommand = TCliArguments::TCommand;

// Cuts at spaces and drops empty pieces, so "" gives an empty list. A value that is blank or
// contains a space cannot be written this way; such tests build the list themselves. The list
// starts with the command or an option, without a program name.
QStringList split(const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// One command line that must be refused.
struct TBadCase {
    const char* args;
    const char* problem; // a part of the message that names the rule
};

class CliArgumentsRefusal : public ::testing::TestWithParam<TBadCase> {};

// An accepted command line returns an empty message, which contains none of the expected texts, so
// wrongly accepting a row fails here as well.
TEST_P(CliArgumentsRefusal, NamesTheRule) {
    TCliArguments args;
    const QString problem = parseCliArguments(split(GetParam().args), args);
    EXPECT_TRUE(problem.contains(QString::fromUtf8(GetParam().problem))) << problem.toStdString();
}

// Several rows sit right at a limit: "ThirteenChars" is 13 characters against 12, and talk range 6
// is one above 5. "é" is a single character, so the length rule cannot be what refuses it. "B,1"
// names one channel twice, by letter and by number. "--output" without a value and "--output="
// with an empty one have different messages. Tests are named by position, Case0 being the empty
// command line, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, CliArgumentsRefusal,
    ::testing::Values(TBadCase{"", "no command"}, TBadCase{"frob", "unknown command \"frob\""},
                      TBadCase{"list --all", "unknown option --all for list"},
                      TBadCase{"list --json --json", "given twice"},
                      TBadCase{"set --name x", "exactly one of --port, --serial and --all"},
                      TBadCase{"set --port 3 --all --name x", "exactly one of"},
                      TBadCase{"set --port 3", "at least one of --name"},
                      TBadCase{"set --port COMx --name a", "--port takes a COM number"},
                      TBadCase{"set --port 3 --name ThirteenChars", "at most 12 characters"},
                      TBadCase{"set --port 3 --name é", "printable ASCII"},
                      TBadCase{"set --port 3 --channels A", "--channels takes two channels"},
                      TBadCase{"set --port 3 --channels A,F", "--channels takes two channels"},
                      TBadCase{"set --port 3 --channels B,1", "different channels"},
                      TBadCase{"set --port 3 --talk-range 6", "from 1 (talk longer) to 5"},
                      TBadCase{"set --port 3 --talk-range", "needs a value"},
                      TBadCase{"restore-defaults --all", "confirm with --yes"},
                      TBadCase{"update --file", "needs a value"},
                      TBadCase{"apply", "one plan file"},
                      TBadCase{"apply a.ini b.ini", "one plan file"},
                      TBadCase{"support-bundle", "one file name"},
                      TBadCase{"support-bundle a.zip b.zip", "one file name"},
                      TBadCase{"support-bundle a.zip --json", "unknown option --json"},
                      TBadCase{"list extra", "unexpected argument"},
                      TBadCase{"--timeout 0 list", "--timeout takes"},
                      TBadCase{"list --json=yes", "takes no value"},
                      TBadCase{"history --all", "unknown option --all for history"},
                      TBadCase{"history --port 3", "unknown option --port for history"},
                      TBadCase{"history --serial", "needs a value"},
                      TBadCase{"history HL1", "unexpected argument"},
                      TBadCase{"metrics --output", "needs a value"},
                      TBadCase{"metrics --output=", "--output needs a file name"},
                      TBadCase{"metrics --json", "unknown option --json for metrics"},
                      TBadCase{"metrics out.prom", "unexpected argument"},
                      TBadCase{"mirror", "mirror takes one folder"},
                      TBadCase{"mirror a b", "mirror takes one folder"},
                      TBadCase{"mirror a --all", "unknown option --all for mirror"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// An empty name was sent: the microphone took "", its reply "Name=" matched nothing, the command said the
// name could not be saved and the next run found it "already right". Refused, as the window refuses it.
TEST(CliArguments, AnEmptyNameIsRefused) {
    // A null name, three spaces and a tab must all meet the same refusal, so blanks alone do not
    // count as a name.
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral("\t")}) {
        TCliArguments args;
        // Built as a list because split() would drop the blank name, and the parser would then see
        // --name without a value.
        const QString problem = parseCliArguments(
            {QStringLiteral("set"), QStringLiteral("--port"), QStringLiteral("3"), QStringLiteral("--name"), name}, args);
        EXPECT_TRUE(problem.contains(QStringLiteral("--name: a name cannot be empty"))) << problem.toStdString();
    }
}

// The same args object goes through all the parses on purpose: values left by an earlier command
// line must not show up in a later one, so the order of the blocks matters. An empty message means
// success, and ASSERT stops the test at a refusal because the fields checked next would mean
// nothing.
TEST(CliArguments, ReadsEachCommandsValues) {
    TCliArguments args;
    // Global options go before or after the command; a value may start with a dash.
    ASSERT_EQ(parseCliArguments(split("set --serial HL1 --timeout 2 --name -x- --yes --talk-range 4"), args), QString());
    EXPECT_EQ(args.command, TCommand::Set);
    // The option is given in seconds and kept in milliseconds: 2 becomes 2000.
    EXPECT_EQ(args.timeoutMs, 2000);
    EXPECT_EQ(args.serial, QStringLiteral("HL1"));
    EXPECT_EQ(args.name, QStringLiteral("-x-"));
    EXPECT_TRUE(args.yes);

    ASSERT_EQ(parseCliArguments(QStringList{QStringLiteral("set"), QStringLiteral("--port"), QStringLiteral("COM7"),
                                            QStringLiteral("--name"), QStringLiteral("  Room 12 "),
                                            QStringLiteral("--channels=lb,C"), QStringLiteral("--talk-range"),
                                            QStringLiteral("1")},
                                args),
              QString());
    // A port may be written "COM7" or, as in the refusal table, as a bare number.
    EXPECT_EQ(args.port, 7);
    // Blanks around the name are trimmed and the one inside stays.
    EXPECT_EQ(args.name, QStringLiteral("Room 12"));
    // Channels are stored as numbers from 0 and letter case does not matter: "lb" gives 6 and "C"
    // gives 2.
    EXPECT_EQ(args.channel1, 6);
    EXPECT_EQ(args.channel2, 2);
    EXPECT_EQ(args.talkRange, 1);
    // The parse before this one set yes to true, so false shows that it was reset.
    EXPECT_FALSE(args.yes);

    ASSERT_EQ(parseCliArguments(split("apply plan.ini --dry-run --json"), args), QString());
    EXPECT_EQ(args.command, TCommand::Apply);
    EXPECT_EQ(args.plan, QStringLiteral("plan.ini"));
    EXPECT_TRUE(args.dryRun);
    EXPECT_TRUE(args.json);

    ASSERT_EQ(parseCliArguments(split("--timeout 3 support-bundle out.zip"), args), QString());
    EXPECT_EQ(args.command, TCommand::SupportBundle);
    EXPECT_EQ(args.bundle, QStringLiteral("out.zip"));
    EXPECT_FALSE(args.force);
    ASSERT_EQ(parseCliArguments(split("support-bundle --force out.zip"), args), QString());
    // --force takes no value: had it swallowed "out.zip", the parse would have failed for want of
    // a file name.
    EXPECT_TRUE(args.force);

    ASSERT_EQ(parseCliArguments(split("update --all --file f.uld"), args), QString());
    EXPECT_TRUE(args.all);
    EXPECT_EQ(args.file, QStringLiteral("f.uld"));

    // history lists everything without a selection; --serial narrows it to one microphone.
    ASSERT_EQ(parseCliArguments(split("history"), args), QString());
    EXPECT_EQ(args.command, TCommand::History);
    // The first parse left HL1 here, so an empty serial proves the reset and keeps history from
    // being narrowed by accident.
    EXPECT_TRUE(args.serial.isEmpty());
    ASSERT_EQ(parseCliArguments(split("history --json --serial HL7"), args), QString());
    EXPECT_EQ(args.command, TCommand::History);
    EXPECT_TRUE(args.json);
    EXPECT_EQ(args.serial, QStringLiteral("HL7"));
    // The usage line is compared as text, so a change to the command's options has to be made
    // there too.
    EXPECT_TRUE(cliUsage().contains(QStringLiteral("padmist-cli history [--json] [--serial S]")));

    ASSERT_EQ(parseCliArguments(split("metrics"), args), QString());
    EXPECT_EQ(args.command, TCommand::Metrics);
    // Empty can only mean that the option was not given, because "--output=" is refused.
    EXPECT_TRUE(args.output.isEmpty());
    ASSERT_EQ(parseCliArguments(split("metrics --output=/var/lib/x/padmist.prom"), args), QString());
    EXPECT_EQ(args.output, QStringLiteral("/var/lib/x/padmist.prom"));
    ASSERT_EQ(parseCliArguments(split("mirror --json /srv/www/padmist"), args), QString());
    EXPECT_EQ(args.command, TCommand::Mirror);
    // The folder is found after an option too, so --json does not take it as a value.
    EXPECT_EQ(args.mirrorDir, QStringLiteral("/srv/www/padmist"));
    EXPECT_TRUE(args.json);
    EXPECT_TRUE(cliUsage().contains(QStringLiteral("padmist-cli metrics [--output FILE]")));
    EXPECT_TRUE(cliUsage().contains(QStringLiteral("padmist-cli mirror DIR [--json]")));

    ASSERT_EQ(parseCliArguments(split("set --help"), args), QString());
    // "set" without a microphone or a setting is normally refused; --help has to win before those
    // rules are applied.
    EXPECT_EQ(args.command, TCommand::Help);
    // command now says Help, so the word typed is kept apart for cliUsage() to pick the right
    // text.
    EXPECT_EQ(args.commandName, QStringLiteral("set"));
    EXPECT_TRUE(cliUsage(args.commandName).startsWith(QStringLiteral("Usage: padmist-cli set")));
    ASSERT_EQ(parseCliArguments(split("-v"), args), QString());
    // -v stands alone, although a command line without a command is otherwise an error.
    EXPECT_EQ(args.command, TCommand::Version);
}

} // namespace
