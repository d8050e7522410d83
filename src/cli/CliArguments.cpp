/*
 * Turns the command line into a TCliArguments and holds the usage texts. Parsing goes in stages:
 * the arguments are split into positionals and option/value pairs, help and version are settled,
 * each option is checked against the chosen command and its value converted, and last come the
 * rules that span several options. The first problem ends parsing and is returned as a message; an
 * empty string means success. The tables of commands, of their options and of value-taking options
 * must agree with one another and with the usage texts.
 */
#include "CliArguments.h"

#include "DeviceText.h"
#include "SettingRules.h"

#include <map>

namespace {

using TCommand = TCliArguments::TCommand;

// Lookup is exact and case-sensitive, with no abbreviations. Version has no entry because it is
// reached only through --version. A new command also needs a case in optionsOf and a text in
// cliUsage.
const std::map<QString, TCommand>& commands() {
    static const std::map<QString, TCommand> table{
        {QStringLiteral("list"), TCommand::List},
        {QStringLiteral("set"), TCommand::Set},
        {QStringLiteral("restore-defaults"), TCommand::RestoreDefaults},
        {QStringLiteral("update"), TCommand::Update},
        {QStringLiteral("check-update"), TCommand::CheckUpdate},
        {QStringLiteral("apply"), TCommand::Apply},
        {QStringLiteral("support-bundle"), TCommand::SupportBundle},
        {QStringLiteral("history"), TCommand::History},
        {QStringLiteral("metrics"), TCommand::Metrics},
        {QStringLiteral("mirror"), TCommand::Mirror},
        {QStringLiteral("help"), TCommand::Help},
    };
    return table;
}

// The options each command takes (the global ones aside).
QStringList optionsOf(TCommand command) {
    // An option listed here also needs a branch in parseCliArguments, and an entry in takesValue
    // if it carries a value. --timeout is not listed because the parser accepts it before
    // consulting this list.
    switch (command) {
    case TCommand::List:
        return {QStringLiteral("--json")};
    case TCommand::CheckUpdate:
        return {QStringLiteral("--json"), QStringLiteral("--notify"), QStringLiteral("--skip-metered")};
    case TCommand::Set:
        return {QStringLiteral("--port"), QStringLiteral("--serial"), QStringLiteral("--all"), QStringLiteral("--name"),
                QStringLiteral("--channels"), QStringLiteral("--talk-range"), QStringLiteral("--yes")};
    case TCommand::RestoreDefaults:
        return {QStringLiteral("--port"), QStringLiteral("--serial"), QStringLiteral("--all"), QStringLiteral("--yes")};
    case TCommand::Update:
        return {QStringLiteral("--file"), QStringLiteral("--port"), QStringLiteral("--serial"), QStringLiteral("--all"),
                QStringLiteral("--yes")};
    case TCommand::Apply:
        return {QStringLiteral("--dry-run"), QStringLiteral("--json"), QStringLiteral("--yes")};
    case TCommand::History:
        return {QStringLiteral("--json"), QStringLiteral("--serial")};
    case TCommand::SupportBundle:
        return {QStringLiteral("--force")};
    case TCommand::Metrics:
        return {QStringLiteral("--output")};
    case TCommand::Mirror:
        return {QStringLiteral("--json")};
    // Commands without options of their own end up here, so for them the parser accepts none but
    // the global ones.
    default:
        return {};
    }
}

// Decides whether the parser consumes the next argument. An unknown option counts as taking no
// value, so "--bogus x" leaves x as a positional.
bool takesValue(const QString& option) {
    static const QStringList valued{QStringLiteral("--port"),     QStringLiteral("--serial"),
                                    QStringLiteral("--name"),     QStringLiteral("--channels"),
                                    QStringLiteral("--talk-range"), QStringLiteral("--file"),
                                    QStringLiteral("--timeout"),  QStringLiteral("--output")};
    return valued.contains(option);
}

} // namespace

// args must not include the program name, since the first positional is taken as the command.
// After an error out may be partly filled, so it is meaningful only when the returned string is
// empty.
QString parseCliArguments(const QStringList& args, TCliArguments& out) {
    // Resets every field, so nothing from an earlier parse survives.
    out = {};
    QStringList positional;
    // Option names already met, in their long form and without values.
    QStringList seen;
    // Options first, with their values; "--opt=value" and "--opt value" alike.
    std::vector<std::pair<QString, QString>> options;
    bool onlyPositional = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        // A lone "-" counts as a positional, and so does everything after "--", which lets a file
        // name begin with a dash.
        if (onlyPositional || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            onlyPositional = true;
            continue;
        }
        // Short forms are rewritten before the duplicate check, so "-h --help" is refused as given
        // twice.
        if (arg == QLatin1String("-h"))
            arg = QStringLiteral("--help");
        if (arg == QLatin1String("-v"))
            arg = QStringLiteral("--version");
        QString value;
        bool hasValue = false;
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // The first equals sign splits: "--port=COM7" has eq = 6, giving the name "--port" and the
        // value "COM7", while "--name=a=b" keeps "a=b" as its value. Requiring eq above 2 means a
        // name must follow the dashes, so "--=x" stays whole and is not recognised as an option.
        if (arg.startsWith(QLatin1String("--")) && eq > 2) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            // Kept apart from the value because "--file=" does supply one, an empty one. The next
            // argument must then not be consumed, and the empty value is refused further down.
            hasValue = true;
        }
        if (takesValue(arg) && !hasValue) {
            if (i + 1 >= args.size())
                return QStringLiteral("option %1 needs a value").arg(arg);
            // Taken whatever it looks like, so "--name --yes" makes "--yes" the name and does not
            // confirm anything. The increment keeps the loop from reading it again as an argument.
            value = args.at(++i);
            hasValue = true;
        } else if (!takesValue(arg) && hasValue) {
            return QStringLiteral("option %1 takes no value").arg(arg);
        }
        // Compares names only, so "--port 1 --port=2" is refused rather than letting the later one
        // win.
        if (seen.contains(arg))
            return QStringLiteral("option %1 given twice").arg(arg);
        seen.append(arg);
        options.emplace_back(arg, value);
    }

    // Help and version are looked for before options are checked against the command, so "set
    // --help" works without a selected microphone or any setting.
    bool help = false;
    bool version = false;
    for (const auto& [option, value] : options) {
        if (option == QLatin1String("--help"))
            help = true;
        else if (option == QLatin1String("--version"))
            version = true;
    }
    // Without a command only these two options lead anywhere, and help wins when both are given.
    // With anything else, such as "--timeout 5" alone, the missing command is what gets reported.
    if (positional.isEmpty()) {
        if (version && !help) {
            out.command = TCommand::Version;
            return {};
        }
        if (help) {
            out.command = TCommand::Help;
            return {};
        }
        return QStringLiteral("no command given");
    }
    // The command may stand after options: "--json list" parses the same as "list --json". What
    // remains in positional are the command's own arguments.
    const QString name = positional.takeFirst();
    const auto found = commands().find(name);
    if (found == commands().end())
        return QStringLiteral("unknown command \"%1\"").arg(name);
    out.commandName = name;
    out.command = found->second;
    // For the help command, commandName carries the topic and not "help" itself: "help set" leaves
    // "set", and plain "help" clears it so that cliUsage gives the general text.
    if (out.command == TCommand::Help) {
        if (positional.size() > 1)
            return QStringLiteral("help takes at most one command name");
        if (!positional.isEmpty()) {
            if (commands().find(positional.first()) == commands().end())
                return QStringLiteral("unknown command \"%1\"").arg(positional.first());
            out.commandName = positional.first();
        } else {
            out.commandName.clear();
        }
        return {};
    }
    // commandName keeps the command typed, so "update --help" becomes Help with "update" as its
    // topic.
    if (help) {
        out.command = TCommand::Help;
        return {};
    }

    const QStringList allowed = optionsOf(out.command);
    for (const auto& [option, value] : options) {
        // Handled ahead of the allowed list because it goes with each command that gets this far.
        // The upper limit of 600 seconds becomes 600000 ms, well within an int.
        if (option == QLatin1String("--timeout")) {
            int seconds = 0;
            if (!tryParseInt32(value, seconds) || seconds < 1 || seconds > 600)
                return QStringLiteral("--timeout takes a number of seconds from 1 to 600");
            out.timeoutMs = seconds * 1000;
            continue;
        }
        // Reached only when a command was given without --help, since the other cases have already
        // returned. It gets its own message instead of being called unknown.
        if (option == QLatin1String("--version"))
            return QStringLiteral("--version goes without a command");
        // Past this point the option is known to suit the command, so the branches below check
        // only values.
        if (!allowed.contains(option))
            return QStringLiteral("unknown option %1 for %2").arg(option, name);
        if (option == QLatin1String("--json")) {
            out.json = true;
        } else if (option == QLatin1String("--yes")) {
            out.yes = true;
        } else if (option == QLatin1String("--force")) {
            out.force = true;
        } else if (option == QLatin1String("--dry-run")) {
            out.dryRun = true;
        } else if (option == QLatin1String("--notify")) {
            out.notify = true;
        } else if (option == QLatin1String("--skip-metered")) {
            out.skipMetered = true;
        } else if (option == QLatin1String("--all")) {
            out.all = true;
        } else if (option == QLatin1String("--port")) {
            // Accepts the prefix in any case: "com7" and "COM7" both leave "7". The message below
            // quotes the value as typed, not the shortened digits.
            QString digits = value;
            if (digits.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
                digits = digits.mid(3);
            int port = 0;
            if (!tryParseInt32(digits, port) || port < 0)
                return QStringLiteral("--port takes a COM number such as 7 or COM7, not \"%1\"").arg(value);
            out.port = port;
        } else if (option == QLatin1String("--serial")) {
            // Blank text is refused here because an empty serial later means that --serial was not
            // given.
            if (value.trimmed().isEmpty())
                return QStringLiteral("--serial needs a serial number");
            out.serial = value.trimmed();
        } else if (option == QLatin1String("--name")) {
            // The rules are applied to the trimmed name and that same text is stored, so what was
            // checked is what gets used.
            const QString trimmed = SettingRules::trimmedName(value);
            const QString problem = SettingRules::nameProblem(trimmed);
            if (!problem.isEmpty())
                return QStringLiteral("--name: ") + problem;
            out.name = trimmed;
        } else if (option == QLatin1String("--channels")) {
            const QStringList parts = value.split(QLatin1Char(','));
            // Anything but exactly two parts makes both results -1, so "A" and "A,B,C" fail
            // through the same test as an unknown channel.
            const int a = parts.size() == 2 ? SettingRules::parseChannel(parts.at(0)) : -1;
            const int b = parts.size() == 2 ? SettingRules::parseChannel(parts.at(1)) : -1;
            if (a < 0 || b < 0)
                return QStringLiteral("--channels takes two channels A to E, LA or LB (or 0 to 6), such as A,B; "
                                      "not \"%1\"")
                    .arg(value);
            // Both are set together, so later checks may test channel1 alone and still read
            // channel2.
            out.channel1 = a;
            out.channel2 = b;
        } else if (option == QLatin1String("--talk-range")) {
            int level = 0;
            // The limits come from SettingRules, but the message spells them out as 1 and 5;
            // change both together.
            if (!tryParseInt32(value, level) || level < SettingRules::minTalkRange || level > SettingRules::maxTalkRange)
                return QStringLiteral("--talk-range takes a level from 1 (talk longer) to 5 (talk from farther "
                                      "away), not \"%1\"")
                    .arg(value);
            out.talkRange = level;
        } else if (option == QLatin1String("--file")) {
            if (value.isEmpty())
                return QStringLiteral("--file needs a file name");
            out.file = value;
        } else if (option == QLatin1String("--output")) {
            if (value.isEmpty())
                return QStringLiteral("--output needs a file name");
            out.output = value;
        }
    }

    // Each command with an operand removes it from positional, so whatever is left afterwards is
    // surplus.
    if (out.command == TCommand::Apply) {
        if (positional.size() != 1)
            return QStringLiteral("apply takes one plan file");
        out.plan = positional.takeFirst();
    }
    if (out.command == TCommand::SupportBundle) {
        if (positional.size() != 1)
            return QStringLiteral("support-bundle takes one file name");
        out.bundle = positional.takeFirst();
    }
    if (out.command == TCommand::Mirror) {
        // An empty folder name, as from an unset shell variable in quotes, is refused as if it
        // were missing.
        if (positional.size() != 1 || positional.first().isEmpty())
            return QStringLiteral("mirror takes one folder");
        out.mirrorDir = positional.takeFirst();
    }
    // Catches stray words for all commands that get here: "list foo" fails on foo, and so does the
    // second file in a command that takes one.
    if (!positional.isEmpty())
        return QStringLiteral("unexpected argument \"%1\"").arg(positional.first());

    // These three commands act on chosen microphones. history also takes --serial but is left out,
    // so there the option stays optional.
    const bool selecting = out.command == TCommand::Set || out.command == TCommand::RestoreDefaults ||
                           out.command == TCommand::Update;
    if (selecting) {
        // Counts the ways of selecting that were used: "--port 3 --all" gives 2 and no selection
        // gives 0, both refused. The port counts by being present, not by its value, because 0 is
        // an accepted port number.
        const int ways = int(out.port.has_value()) + int(!out.serial.isEmpty()) + int(out.all);
        if (ways != 1)
            return QStringLiteral("%1 needs exactly one of --port, --serial and --all").arg(name);
    }
    if (out.command == TCommand::Set) {
        if (!out.name && !out.channel1 && !out.talkRange)
            return QStringLiteral("set needs at least one of --name, --channels and --talk-range");
        // Compares the parsed numbers, so two spellings of one channel are also found equal.
        // Reading channel2 is valid because the two are always set as a pair.
        if (out.channel1 && *out.channel1 == *out.channel2)
            return QStringLiteral("--channels: the two switch positions need different channels");
    }
    // Stands after the selection check, so a missing --port, --serial or --all is reported before
    // the missing confirmation.
    if (out.command == TCommand::RestoreDefaults && !out.yes)
        return QStringLiteral("restore-defaults resets name, channels and TalkRange: confirm with --yes");
    return {};
}

// Gives one command's usage when commandName has an entry, otherwise the general help, which is
// put together from the same entries so that the two cannot differ.
QString cliUsage(const QString& commandName) {
    // Each text starts with its synopsis and ends with a newline. The callers below rely on that:
    // one puts "Usage: " in front, the other a two-space indent, and neither adds a line break.
    const std::map<QString, QString> perCommand{
        {QStringLiteral("list"), QStringLiteral("padmist-cli list [--json]\n"
                                                "  Every connected microphone with its state and settings.\n")},
        {QStringLiteral("set"),
         QStringLiteral("padmist-cli set (--port N | --serial S | --all) [--name TEXT] [--channels A,B]\n"
                        "                [--talk-range L] [--yes]\n"
                        "  Name: 1 to 12 printable ASCII characters, no double quote.\n"
                        "  Channels: two different channels, A to E or LA, LB (legacy), or 0 to 6. C, D and E\n"
                        "  need the channel expansion module, legacy channels do not work with the Ostra\n"
                        "  system: both are refused unless --yes. TalkRange: 1 (talk longer) to 5 (talk from\n"
                        "  farther away). Every value is read back from the microphone.\n")},
        {QStringLiteral("restore-defaults"),
         QStringLiteral("padmist-cli restore-defaults (--port N | --serial S | --all) --yes\n"
                        "  Restores name, channels and TalkRange to the factory settings.\n")},
        {QStringLiteral("update"),
         QStringLiteral("padmist-cli update [--file F] (--port N | --serial S | --all) [--yes]\n"
                        "  Flashes F, or the newest firmware file in the data folder, one microphone after\n"
                        "  the other; a microphone that needs an update gets the base file. A microphone\n"
                        "  whose firmware is as new as the file is left alone unless --yes.\n")},
        {QStringLiteral("check-update"),
         QStringLiteral("padmist-cli check-update [--json] [--notify] [--skip-metered]\n"
                        "  Asks the update service, downloads a newer file into the data folder, and shows\n"
                        "  the newest local file and each microphone's version. --notify tells the desktop\n"
                        "  user of each update available (its \"Update Now\" opens the window on it) and does\n"
                        "  nothing while the window is open; --skip-metered leaves the service alone on a\n"
                        "  metered connection. The background check runs it with both.\n")},
        {QStringLiteral("apply"),
         QStringLiteral("padmist-cli apply PLAN [--dry-run] [--json] [--yes]\n"
                        "  Brings every microphone plugged in to the settings of the plan file: a [default]\n"
                        "  section and one section per serial number, with name=, channels= and talk-range=.\n")},
        {QStringLiteral("support-bundle"),
         QStringLiteral("padmist-cli support-bundle FILE [--force]\n"
                        "  Writes a zip for support: the logs, options and crash report, and a description of\n"
                        "  this computer. Serial numbers, the user name and the home folder are taken out.\n"
                        "  An existing FILE is replaced only with --force.\n")},
        {QStringLiteral("history"),
         QStringLiteral("padmist-cli history [--json] [--serial S]\n"
                        "  The firmware updates recorded for this user, newest first: when, which\n"
                        "  microphone, versions before and after, the file and its SHA-256, and how it\n"
                        "  ended (succeeded, failed, interrupted, or running).\n")},
        {QStringLiteral("metrics"),
         QStringLiteral("padmist-cli metrics [--output FILE]\n"
                        "  Every microphone's state, battery, firmware and last update in Prometheus text\n"
                        "  format; --output replaces FILE in one step (node_exporter's textfile collector).\n")},
        {QStringLiteral("mirror"),
         QStringLiteral("padmist-cli mirror DIR [--json]\n"
                        "  Copies the update service's list and newest firmware file into DIR, laid out as\n"
                        "  the service is and with a SHA256SUMS, for a school's own web server.\n")},
        {QStringLiteral("help"), QStringLiteral("padmist-cli help [COMMAND]\n")},
    };
    // An empty or unlisted name is not an error; it falls through to the general text.
    const auto found = perCommand.find(commandName);
    if (found != perCommand.end())
        return QStringLiteral("Usage: ") + found->second;
    QString text = QStringLiteral(
        "Usage: padmist-cli [--timeout SECONDS] COMMAND [OPTIONS]\n"
        "Configures and updates the Harlune microphones connected to this computer.\n\n"
        "Commands:\n");
    // The order is written out because iterating the map would sort the commands alphabetically.
    // Each name here must have an entry above, as at() throws for a missing key.
    for (const QString& name : {QStringLiteral("list"), QStringLiteral("set"), QStringLiteral("restore-defaults"),
                                QStringLiteral("update"), QStringLiteral("check-update"), QStringLiteral("apply"),
                                QStringLiteral("support-bundle"), QStringLiteral("history"), QStringLiteral("metrics"),
                                QStringLiteral("mirror"), QStringLiteral("help")})
        text += QStringLiteral("  ") + perCommand.at(name);
    text += QStringLiteral(
        "\nOptions:\n"
        "  --timeout SECONDS  how long to wait for a microphone's reply after its last byte (default 5;\n"
        "                     at most three times that in all)\n"
        "  -h, --help         this text; after a command, the command's usage\n"
        "  -v, --version      the program's version\n\n"
        "Exit status: 0 all done, 1 some microphone failed, 2 usage error, 3 no microphone,\n"
        "4 the serial ports cannot be listed.\n"
        "See padmist-cli(1).\n");
    return text;
}
