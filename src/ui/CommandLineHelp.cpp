/*
 * Answers the help and version switches on standard output and tells the caller by the result
 * whether it did. The argc/argv overload turns the arguments into a list and passes them to the
 * list overload, which compares them with its word lists through isSwitch.
 */
#include "CommandLineHelp.h"

#include "Utils.h"

#include <QTextStream>

#include <cstdio>

namespace {

// The program's own switches are a word after "-" or "/" in any letter case; the help switches also
// take the usual GNU spellings.
bool isSwitch(const QString& argument, const QStringList& words) {
    // Examples: --HELP gives HELP and matches help, /? gives ?, and a plain help without a prefix
    // is no switch.
    QString word = argument;
    // The double dash has to be tested before the single one, which would match it too and leave
    // -help, a word in no list.
    if (word.startsWith(QLatin1String("--")))
        word = word.mid(2);
    else if (word.startsWith(QLatin1Char('-')) || word.startsWith(QLatin1Char('/')))
        word = word.mid(1);
    else
        return false;
    return words.contains(word, Qt::CaseInsensitive);
}

} // namespace

QString commandLineHelpText() {
    // The spellings named for help and version have to agree with the word lists in
    // handleHelpSwitches; the other switches are described here but not handled.
    return QStringLiteral(
        "Usage: padmist [-update] [-quiet] [-updatenow]\n"
        "\n"
        "Harlune Microphone Configuration: shows the Harlune classroom microphone connected by USB,\n"
        "changes its name, channels and TalkRange, restores its factory settings and updates its firmware.\n"
        "\n"
        "Switches (a switch is its word after \"-\" or \"/\", in any letter case):\n"
        "  -update    an update window starts the update by itself, and the program ends\n"
        "             when the update window closes, whatever the result (after a flash, once\n"
        "             the microphone is back with its settings)\n"
        "  -quiet     no message after a successful update; with -update, a microphone that needs\n"
        "             an update is updated without asking first\n"
        "  -updatenow the window comes up on the connected microphone's update, as if\n"
        "             Update Now had been clicked (a desktop notification's Update Now)\n"
        "  -help      show this text and exit (also --help, -h, -?, /?)\n"
        "  -version   show the program's version and exit (also --version)\n"
        "\n"
        "A second start hands over to the running program and ends at once.\n"
        "The log (diagnostic.log), options (options.ini) and crash reports (bugreport.txt) are kept in\n"
        "$XDG_DATA_HOME/Harlune/Padmist (by default ~/.local/share/Harlune/Padmist).\n"
        "See padmist(1) for more.\n");
}

bool handleHelpSwitches(const QStringList& arguments) {
    static const QStringList helpWords = {QStringLiteral("help"), QStringLiteral("h"), QStringLiteral("?")};
    static const QStringList versionWords = {QStringLiteral("version")};
    // The first match decides: -version -help prints the version alone. Arguments that match
    // neither list are passed over.
    for (const QString& argument : arguments) {
        if (isSwitch(argument, helpWords)) {
            // The temporary stream is destroyed at the end of the statement, which flushes the
            // text before the function returns.
            QTextStream(stdout) << commandLineHelpText();
            return true;
        }
        if (isSwitch(argument, versionWords)) {
            const QString version = getAppVersion();
            QTextStream(stdout) << "padmist " << (version.isEmpty() ? QStringLiteral("(unknown)") : version)
                                << '\n';
            return true;
        }
    }
    // Nothing was printed, so the caller can go on with a normal start.
    return false;
}

bool handleHelpSwitches(int argc, char** argv) {
    QStringList arguments;
    // Starts at 1 because argv[0] is by convention the program's name.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return handleHelpSwitches(arguments);
}
