// padmist-cli: the microphones of a whole school from a script. Qt Core only; no display needed.
#include "CheckUpdateNotices.h"
#include "CliArguments.h"
#include "CliText.h"
#include "FirmwareFiles.h"
#include "HistoryCommand.h"
#include "Logger.h"
#include "MetricsCommand.h"
#include "MicFleet.h"
#include "MirrorCommand.h"
#include "Options.h"
#include "PlanFile.h"
#include "PortSource.h"
#include "SettingRules.h"
#include "SettingsKeeper.h"
#include "SupportBundleCommand.h"
#include "TerminationSignals.h"
#include "UnfinishedUpdate.h"
#include "UpdateCheck.h"
#include "UpdateHistory.h"
#include "UpdateJob.h"
#include "UpdateMessages.h"
#include "UpdatePlanner.h"
#include "UpdatePolicy.h"
#include "UpdateReadiness.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Scripts depend on these numbers, so a value must not be reused or renumbered. exitNoMicrophone
// covers an empty fleet as well as a port or serial number that selects nothing, and
// exitNoPortList is for a port list that could not be read at all. A command ended by a signal
// returns 128 plus the signal instead, which lies outside this enum.
enum ExitStatus { exitDone = 0, exitSomeFailed = 1, exitUsage = 2, exitNoMicrophone = 3, exitNoPortList = 4 };

// An update asked to stop (SIGINT, SIGTERM, SIGHUP): the signal, 0 while none came. The update under
// way is told; the command ends with 128 plus it once nothing is left in a microphone's loader.
int stopSignal = 0;
// Set by flashOne while its job exists and null between microphones. The stop handler in main
// reads it to pass a stop request on, so it must be cleared before the job it points to is
// destroyed.
TUpdateJob* activeJob = nullptr;

#ifdef SIGPIPE
// Needs no body: having any handler installed is enough for a write to a closed pipe to fail with
// EPIPE instead of ending the process. main looks for such failed writes at its end, through the
// status of both streams.
void onBrokenPipe(int) {}
#endif

// The data folder's place under the user's data home, the window's too.
const QString dataSubPath = QStringLiteral("Harlune\\Padmist");

// One buffered stream for the whole process, made on first use. Text stays in the buffer until it
// is flushed or the static is destroyed at exit, so anything the user must see during a long step,
// such as progress, needs an explicit flush.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}
// Buffered separately from out(), so the order of lines across the two streams follows the flushes
// and not the order in which the text was written.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// The serial number is shown just for a microphone in state Ok; in the other states the label is
// the port alone. With port 7 and serial A12 this gives "COM7 A12", otherwise "COM7". The serial
// is escaped because it is text sent by the device and could hold control characters.
QString micLabel(const TMicrophone& mic) {
    const QString serial = mic.state == TMicrophone::TState::Ok ? mic.manager().serialNumber() : QString();
    return QStringLiteral("COM") + QString::number(mic.port) +
           (serial.isEmpty() ? QString() : QLatin1Char(' ') + escapedControls(serial));
}

// Why a microphone cannot take a setting now; empty when it can.
QString notReady(const TMicrophone& mic) {
    // The texts end up in TMicResult::failure or directly behind the label on a line of output, so
    // they are fragments without a capital or a full stop. NeedsUpdate counts as not ready here
    // because settings cannot be written then; updateCommand accepts that state and does not ask
    // this function about it.
    switch (mic.state) {
    case TMicrophone::TState::Ok:
        return {};
    case TMicrophone::TState::NeedsUpdate:
        return QStringLiteral("needs a firmware update first (padmist-cli update)");
    case TMicrophone::TState::CannotOpen:
        return QStringLiteral("cannot open: ") + mic.error;
    case TMicrophone::TState::NoReply:
        return QStringLiteral("no reply");
    case TMicrophone::TState::Gone:
        return QStringLiteral("unplugged");
    case TMicrophone::TState::Pending:
        return QStringLiteral("no reply yet");
    }
    // Reached only by a value without a case above. Empty means ready, so a state added to TState
    // needs its own case, or notReadyResults would let such a microphone through.
    return {};
}

// A default QJsonValue is JSON null, so an unknown value keeps its key in the object and a script
// finds the same keys in every state. The text argument is evaluated by the caller even when known
// is false.
QJsonValue textOrNull(const QString& text, bool known) { return known ? QJsonValue(text) : QJsonValue(); }
QJsonValue numberOrNull(int value, bool known) { return known ? QJsonValue(value) : QJsonValue(); }

// What the microphone reports about itself is given just in state Ok and is null otherwise; what
// comes from the port, such as its number, path and USB ids, is filled in whatever the state.
QJsonObject micJson(const TMicrophone& mic) {
    const bool known = mic.state == TMicrophone::TState::Ok;
    const TDeviceManager& m = mic.manager();
    QJsonObject o;
    o[QStringLiteral("port")] = mic.port;
    o[QStringLiteral("devicePath")] = mic.devicePath;
    o[QStringLiteral("kind")] = mic.kind();
    o[QStringLiteral("vendorId")] = mic.vendorId;
    o[QStringLiteral("productId")] = mic.productId;
    o[QStringLiteral("state")] = TMicrophone::stateName(mic.state);
    // The reason for a failed open is the one error given here; for the other states the "state"
    // key has to tell the story, and "error" is null.
    o[QStringLiteral("error")] = mic.state == TMicrophone::TState::CannotOpen ? QJsonValue(mic.error) : QJsonValue();
    o[QStringLiteral("name")] = textOrNull(m.name(), known);
    o[QStringLiteral("serialNumber")] = textOrNull(m.serialNumber(), known);
    o[QStringLiteral("firmwareVersion")] = textOrNull(m.firmwareVersion(), known);
    o[QStringLiteral("channel1")] = numberOrNull(m.channel1(), known);
    o[QStringLiteral("channel2")] = numberOrNull(m.channel2(), known);
    o[QStringLiteral("talkRange")] = numberOrNull(m.talkRange(), known);
    // A negative battery value means there is no reading, so it becomes null even for a microphone
    // that answered. The table in listCommand shows a dash under the same condition.
    o[QStringLiteral("battery")] = numberOrNull(m.battery(), known && m.battery() >= 0);
    return o;
}

// Indented JSON from toJson already ends with a newline, so none is added.
void printJson(const QJsonObject& o) { out() << QJsonDocument(o).toJson(QJsonDocument::Indented); }

// ---- list ----

int listCommand(TMicFleet& fleet, const TCliArguments& args) {
    const auto& mics = fleet.microphones();
    // NeedsUpdate is left out of the failures: such a microphone was found and its condition is
    // known. The remaining states except Ok make the command end with exitSomeFailed, although the
    // whole list is still printed.
    bool anyFailed = false;
    for (const auto& mic : mics)
        anyFailed |= mic->state != TMicrophone::TState::Ok && mic->state != TMicrophone::TState::NeedsUpdate;
    // The JSON form is written for an empty fleet too, with an empty "microphones" array, so a
    // script can parse the output before it looks at exit status 3.
    if (args.json) {
        QJsonArray list;
        for (const auto& mic : mics)
            list.append(micJson(*mic));
        printJson({{QStringLiteral("version"), 1}, {QStringLiteral("microphones"), list}});
    } else if (mics.empty()) {
        out() << "No microphone connected.\n";
    } else {
        // The header is the first row, so its words take part in the width calculation below. Each
        // row appended later must have the same number of cells, because widths is sized from this
        // one and indexed by the column of any row.
        QList<QStringList> rows{{QStringLiteral("PORT"), QStringLiteral("DEVICE"), QStringLiteral("KIND"),
                                 QStringLiteral("ID"), QStringLiteral("STATE"), QStringLiteral("NAME"),
                                 QStringLiteral("SERIAL"), QStringLiteral("FIRMWARE"), QStringLiteral("CH1"),
                                 QStringLiteral("CH2"), QStringLiteral("RANGE"), QStringLiteral("BATTERY")}};
        for (const auto& mic : mics) {
            const TDeviceManager& m = mic->manager();
            const bool known = mic->state == TMicrophone::TState::Ok;
            const QString dash = QStringLiteral("-");
            rows.append({QStringLiteral("COM") + QString::number(mic->port), mic->devicePath, mic->kind(),
                         mic->vendorId + QLatin1Char(':') + mic->productId, TMicrophone::stateName(mic->state),
                         known ? escapedControls(m.name()) : dash, known ? escapedControls(m.serialNumber()) : dash,
                         known ? escapedControls(m.firmwareVersion()) : dash,
                         known ? SettingRules::channelLetter(m.channel1()) : dash,
                         known ? SettingRules::channelLetter(m.channel2()) : dash,
                         known ? QString::number(m.talkRange()) : dash,
                         known && m.battery() >= 0 ? QString::number(m.battery()) + QLatin1Char('%') : dash});
        }
        // Two passes are needed, since a column's width is known only after all its cells were
        // seen. For a CH1 column with the cells "CH1" and "A" the width is 3, and each cell is
        // then padded to 5, which leaves at least two spaces before the next column.
        QList<int> widths(rows.first().size(), 0);
        for (const QStringList& row : rows)
            for (qsizetype c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], int(row.at(c).size()));
        for (const QStringList& row : rows) {
            QString line;
            // The last column is not padded, so lines do not end in spaces.
            for (qsizetype c = 0; c < row.size(); ++c)
                line += c + 1 < row.size() ? row.at(c).leftJustified(widths[c] + 2) : row.at(c);
            out() << line << '\n';
        }
        // The reason for a failed open can be long and would spoil the columns, so it follows
        // below the table on a line of its own.
        for (const auto& mic : mics) {
            if (mic->state == TMicrophone::TState::CannotOpen)
                out() << "COM" << mic->port << ": cannot open: " << escapedControls(mic->error) << '\n';
        }
    }
    if (mics.empty())
        return exitNoMicrophone;
    return anyFailed ? exitSomeFailed : exitDone;
}

// ---- choosing microphones ----

// The microphones a command is for; empty with the reason in `problem` when none.
std::vector<TMicrophone*> selectMicrophones(TMicFleet& fleet, const TCliArguments& args, QString& problem) {
    // The order of the tests decides when several selections are set: all, then port, then serial.
    // The last branch takes the serial number as given, so a caller must make sure that one of the
    // three was chosen. The pointers returned belong to the fleet and are valid no longer than it
    // is.
    std::vector<TMicrophone*> chosen;
    if (args.all) {
        for (const auto& mic : fleet.microphones())
            chosen.push_back(mic.get());
        if (chosen.empty())
            problem = QStringLiteral("no microphone connected");
    } else if (args.port) {
        // Two different problems are told apart: the port exists but holds some other device, or
        // there is nothing on it at all.
        if (TMicrophone* mic = fleet.byPort(*args.port))
            chosen.push_back(mic);
        else if (fleet.portExists(*args.port))
            problem = QStringLiteral("COM%1 is not a Harlune microphone").arg(*args.port);
        else
            problem = QStringLiteral("no microphone on COM%1").arg(*args.port);
    } else {
        // More than one match is possible, so exactly one is required before anything is changed.
        // With none or several, chosen stays empty and problem says why.
        const std::vector<TMicrophone*> found = fleet.bySerial(args.serial);
        if (found.size() == 1) {
            chosen = found;
        } else if (found.empty()) {
            problem = QStringLiteral("no microphone with the serial number %1 answers").arg(args.serial);
        } else {
            // Changing whichever came first would be a guess.
            QStringList ports;
            for (const TMicrophone* mic : found)
                ports.append(QStringLiteral("COM") + QString::number(mic->port));
            // At least two microphones matched here, so there is a last one to take and the joined
            // list before it is not empty. COM3, COM5 and COM9 become "COM3, COM5" and "COM9". The
            // three-argument arg() below replaces its places in one pass, so a serial number that
            // contains "%2" is printed as it is.
            const QString last = ports.takeLast();
            problem = QStringLiteral("the serial number %1 matches the microphones on %2 and %3; use --port")
                          .arg(args.serial, ports.join(QStringLiteral(", ")), last);
        }
    }
    // Found by its serial number, every microphone had to be asked; the others are let go at once.
    fleet.letGoOfAllBut(chosen);
    // For an ambiguous or unknown serial number the list is empty, and callers test that first and
    // print problem.
    return chosen;
}

// The cases exclude each other in this order: a failure hides what was changed before it, then
// nothing to change, then changes with the settings that were already right behind them. "(read
// back)" is left out in a dry run, because nothing was written that could be read back.
void printResults(const std::vector<TMicResult>& results, bool dryRun) {
    for (const TMicResult& r : results) {
        QString line = micLabel(*r.mic) + QStringLiteral(": ");
        if (r.failed) {
            line += QStringLiteral("FAILED: ") + r.failure;
        } else if (r.changed.isEmpty()) {
            line += QStringLiteral("already right (") + r.unchanged.join(QStringLiteral(", ")) + QLatin1Char(')');
        } else {
            line += (dryRun ? QStringLiteral("would change ") : QStringLiteral("changed ")) +
                    r.changed.join(QStringLiteral(", "));
            if (!dryRun)
                line += QStringLiteral(" (read back)");
            if (!r.unchanged.isEmpty())
                line += QStringLiteral("; already right: ") + r.unchanged.join(QStringLiteral(", "));
        }
        // A failure or a read-back names what the microphone sent.
        out() << escapedControls(line) << '\n';
    }
}

// The channels need confirming: the window's questions, refused unless --yes.
QString channelRefusal(int a, int b) {
    // Both channels are tested for the legacy kind before either is tested for the expansion kind,
    // so a mixed pair gets the legacy text. An empty answer means that the pair needs no
    // confirmation. main does not call this when --yes is given.
    if (SettingRules::isLegacyChannel(a) || SettingRules::isLegacyChannel(b))
        return QStringLiteral("legacy channels do not work with the Harlune Ostra System; give --yes to use them "
                              "anyway");
    if (SettingRules::isExpansionChannel(a) || SettingRules::isExpansionChannel(b))
        return QStringLiteral("channels C, D and E do not work without the optional Ostra Channel Expansion "
                              "Module; give --yes to use them anyway");
    return {};
}

// Splits the targets in two: those that can take a setting stay in targets, in their old order,
// and the rest come back as ready-made failures. Of three targets with one unplugged, two remain
// and one result is returned. The caller must put these results in front of or behind its own, or
// the unready microphones would vanish from the report and from the exit status.
std::vector<TMicResult> notReadyResults(std::vector<TMicrophone*>& targets) {
    std::vector<TMicResult> failed;
    std::vector<TMicrophone*> ready;
    for (TMicrophone* mic : targets) {
        const QString why = notReady(*mic);
        if (why.isEmpty()) {
            ready.push_back(mic);
            continue;
        }
        TMicResult r;
        r.mic = mic;
        r.failed = true;
        r.failure = why;
        failed.push_back(r);
    }
    targets = ready;
    return failed;
}

// One failure among many is enough for exitSomeFailed. An empty list gives exitDone, so callers
// deal with "no microphone" before they get here.
int statusOf(const std::vector<TMicResult>& results) {
    return std::any_of(results.begin(), results.end(), [](const TMicResult& r) { return r.failed; }) ? exitSomeFailed
                                                                                                       : exitDone;
}

// Chooses the microphones, sets aside those that are not ready, writes the same settings to the
// rest and prints one line for each. The exit status comes from the combined results, so a
// microphone that was not ready makes it exitSomeFailed even when the others were changed.
int setCommand(TMicFleet& fleet, const TCliArguments& args) {
    QString problem;
    std::vector<TMicrophone*> targets = selectMicrophones(fleet, args, problem);
    if (targets.empty()) {
        err() << "padmist-cli: " << problem << '\n';
        return exitNoMicrophone;
    }
    std::vector<TMicResult> results = notReadyResults(targets);
    // The options are copied as optionals, so one that was not given on the command line stays
    // empty here rather than turning into a zero or an empty name.
    TPlanSettings wanted;
    wanted.name = args.name;
    wanted.channel1 = args.channel1;
    wanted.channel2 = args.channel2;
    wanted.talkRange = args.talkRange;
    std::vector<std::pair<TMicrophone*, TPlanSettings>> work;
    for (TMicrophone* mic : targets)
        work.emplace_back(mic, wanted);
    for (TMicResult& r : fleet.applySettings(work, false))
        results.push_back(r);
    // The failures of unready microphones were put in first, so without this sort the report would
    // not follow the port numbers.
    std::sort(results.begin(), results.end(), [](const TMicResult& a, const TMicResult& b) { return a.mic->port < b.mic->port; });
    printResults(results, false);
    return statusOf(results);
}

// The same course as setCommand, with the defaults in place of given settings: unready microphones
// are reported as failures and the ready ones are handed to the fleet together.
int restoreCommand(TMicFleet& fleet, const TCliArguments& args) {
    QString problem;
    std::vector<TMicrophone*> targets = selectMicrophones(fleet, args, problem);
    if (targets.empty()) {
        err() << "padmist-cli: " << problem << '\n';
        return exitNoMicrophone;
    }
    std::vector<TMicResult> results = notReadyResults(targets);
    for (TMicResult& r : fleet.restoreDefaults(targets))
        results.push_back(r);
    std::sort(results.begin(), results.end(), [](const TMicResult& a, const TMicResult& b) { return a.mic->port < b.mic->port; });
    printResults(results, false);
    return statusOf(results);
}

// ---- apply ----

int applyCommand(TMicFleet& fleet, const TCliArguments& args, const TPlan& plan) {
    // Takes every microphone found instead of a selection, since the plan itself says by serial
    // number what belongs to which one.
    std::vector<TMicrophone*> targets;
    for (const auto& mic : fleet.microphones())
        targets.push_back(mic.get());
    if (targets.empty()) {
        QStringList missing;
        for (const TPlan::TSection& section : plan.sections)
            missing << section.serialNumber;
        // The same keys as with microphones: a script reads one form.
        if (args.json) {
            printJson({{QStringLiteral("version"), 1},
                       {QStringLiteral("dryRun"), args.dryRun},
                       {QStringLiteral("microphones"), QJsonArray()},
                       {QStringLiteral("notPluggedIn"), QJsonArray::fromStringList(missing)}});
        } else {
            out() << "No microphone connected.\n";
        }
        return exitNoMicrophone;
    }
    // Must come before the loop below: it removes the microphones that did not answer, and the
    // loop asks each remaining one for the serial number that picks its settings from the plan.
    std::vector<TMicResult> results = notReadyResults(targets);
    std::vector<std::pair<TMicrophone*, TPlanSettings>> work;
    QStringList plugged;
    for (TMicrophone* mic : targets) {
        const QString serial = mic->manager().serialNumber();
        plugged << serial;
        work.emplace_back(mic, plan.wantedFor(serial));
    }
    // A dry run takes the same way as a real one and differs by this flag and by the wording of
    // the report, so both list the same kinds of results.
    for (TMicResult& r : fleet.applySettings(work, args.dryRun))
        results.push_back(r);
    std::sort(results.begin(), results.end(), [](const TMicResult& a, const TMicResult& b) { return a.mic->port < b.mic->port; });
    QStringList missing;
    for (const TPlan::TSection& section : plan.sections) {
        if (!plugged.contains(section.serialNumber))
            missing << section.serialNumber;
    }
    if (args.json) {
        QJsonArray list;
        for (const TMicResult& r : results) {
            QJsonObject o;
            o[QStringLiteral("port")] = r.mic->port;
            o[QStringLiteral("serialNumber")] =
                r.mic->state == TMicrophone::TState::Ok ? QJsonValue(r.mic->manager().serialNumber()) : QJsonValue();
            // The first test that holds wins, so a result with a failure is "failed" even when its
            // "changed" list is not empty. The lists are written next to it in any case, so a
            // script can still see how far the microphone got.
            o[QStringLiteral("result")] = r.failed              ? QStringLiteral("failed")
                                          : r.changed.isEmpty() ? QStringLiteral("unchanged")
                                          : args.dryRun         ? QStringLiteral("would-change")
                                                                : QStringLiteral("changed");
            o[QStringLiteral("changed")] = QJsonArray::fromStringList(r.changed);
            o[QStringLiteral("unchanged")] = QJsonArray::fromStringList(r.unchanged);
            o[QStringLiteral("error")] = r.failed ? QJsonValue(r.failure) : QJsonValue();
            list.append(o);
        }
        printJson({{QStringLiteral("version"), 1},
                   {QStringLiteral("dryRun"), args.dryRun},
                   {QStringLiteral("microphones"), list},
                   {QStringLiteral("notPluggedIn"), QJsonArray::fromStringList(missing)}});
    } else {
        printResults(results, args.dryRun);
        for (const QString& serial : missing)
            out() << serial << ": not plugged in\n";
    }
    // Serial numbers that are in the plan but not plugged in are reported and do not affect the
    // status; it depends on the microphones that were found.
    return statusOf(results);
}

// ---- update ----

class TProgressPrinter {
public:
    // With a terminal the progress is a bar redrawn in place; without one, as in a log or a pipe,
    // it becomes a few separate lines.
    explicit TProgressPrinter(bool terminal) : terminal(terminal) { clock.start(); }
    void status(const QString& text) {
        // The same status can be signalled several times in a row; repeats are dropped by
        // comparing with the last text. A status that returns after a different one is printed
        // again.
        if (text == lastStatus)
            return;
        lastStatus = text;
        // A drawn bar leaves the cursor on its line, so that line has to be closed first or the
        // status would be written behind the bar.
        if (terminal && drawn)
            out() << '\n';
        drawn = false;
        out() << "  " << text << '\n';
        out().flush();
    }
    void progress(qint64 done, qint64 total) {
        // A total of zero would divide by zero below, so there is nothing to show until the size
        // is known.
        if (total <= 0)
            return;
        // Starts with the first usable report and not with the object, so the time spent on
        // connecting and on waiting for the loader does not distort the estimate.
        if (!transferClock.isValid())
            transferClock.start();
        const int percent = int(done * 100 / total);
        if (terminal) {
            const int width = 30;
            // Integer division rounds down: 50 percent fills 15 of the 30 places, 99 percent fills
            // 29, and the bar is full only at 100.
            const int filled = percent * width / 100;
            const qint64 elapsed = transferClock.elapsed();
            // Assumes that the rest goes at the average speed so far, and rounds up to whole
            // seconds. With 2000 ms for 25 of 100 bytes the rest takes 6000 ms; adding 999 and
            // dividing by 1000 gives 6. Before the first byte there is no speed, and -1 leaves the
            // estimate out. The spaces behind the text cover the remains of a longer one.
            const qint64 left = done > 0 ? (elapsed * (total - done) / done + 999) / 1000 : -1;
            out() << "\r  [" << QString(filled, QLatin1Char('#')) << QString(width - filled, QLatin1Char(' ')) << "] "
                  << QString::number(percent).rightJustified(3) << "% " << done << "/" << total << " bytes"
                  << (left >= 0 ? QStringLiteral(", %1 s left  ").arg(left) : QStringLiteral("        "));
            out().flush();
            // Tells status() and end() that a line without a newline is on the screen.
            drawn = true;
        } else if (percent / 25 != lastQuarter) {
            // One line for each quarter entered: 0 to 24 percent is quarter 0, 25 to 49 is 1, and
            // 100 is 4. The start value -1 lets the first report through. A jump from 20 to 60
            // percent prints a single line, for 60.
            lastQuarter = percent / 25;
            out() << "  " << percent << "% " << done << "/" << total << " bytes\n";
            out().flush();
        }
    }
    // May be called several times: drawn is false after the first call, so no empty lines follow.
    // flashOne relies on this, as it calls it from two signals and once more at its end.
    void end() {
        if (terminal && drawn)
            out() << '\n';
        drawn = false;
    }

private:
    bool terminal;
    bool drawn = false;
    int lastQuarter = -1;
    QString lastStatus;
    QElapsedTimer clock;
    QElapsedTimer transferClock;
};

TUpdateJob::TTimings flashTimings() {
    TUpdateJob::TTimings t;
    // Tests and demos shorten the waits; a real microphone needs the full ones.
    bool ok = false;
    // Only whole numbers from 1 to 99 have an effect; unset, unreadable or other values leave the
    // waits alone, so they can be shortened here but not lengthened. With 10, a wait of 3000 ms
    // becomes 300. The overall and restart limits are not scaled.
    const int scale = qEnvironmentVariableIntValue("PADMIST_CLI_UPDATE_WAIT_PERCENT", &ok);
    if (ok && scale > 0 && scale < 100) {
        t.pauseAfterLoadMs = t.pauseAfterLoadMs * scale / 100;
        t.firstWaitMs = t.firstWaitMs * scale / 100;
        t.secondWaitMs = t.secondWaitMs * scale / 100;
        t.leaveWaitMs = t.leaveWaitMs * scale / 100;
    }
    return t;
}

// What came of one microphone's update.
struct TFlashOutcome {
    bool transferred = false; // the transfer succeeded
    bool updated = false;     // and the microphone came back showing it
    QString message;          // the update's end, in the window's words
    TUpdateJob::TStep reached = TUpdateJob::TStep::Idle;
    std::vector<TReadinessItem> checks;
    QString versionAfter; // as it came back; empty when it did not (or was not waited for)
    QString settings;     // what became of the kept settings; empty when none were kept
};

// The microphone as the planner sees it.
TPlannedMicrophone plannedMicrophone(TMicFleet& fleet, TMicrophone& mic) {
    // Collects in one value what the planner needs, so that its decision does not go back to the
    // device. For a microphone that did not answer, the version stays at its default, the battery
    // is -1 and no settings are kept, which leaves nothing to write back afterwards.
    TPlannedMicrophone planned;
    const bool known = mic.state == TMicrophone::TState::Ok;
    const TAttemptStart identity = attemptOf(mic);
    planned.port = mic.port;
    planned.callsForHelp = mic.state == TMicrophone::TState::NeedsUpdate;
    planned.answered = known;
    planned.version = known ? mic.manager().currentFirmwareVersion() : THLVersionNumber();
    planned.versionText = known ? mic.manager().firmwareVersion() : QString();
    planned.battery = known ? mic.manager().battery() : -1;
    planned.serialNumber = identity.serialNumber;
    planned.product = identity.product;
    planned.devicePath = mic.devicePath;
    planned.simulated = fleet.portSource().isSimulatedPort(mic.port);
    if (known)
        planned.settings = TKeptSettings::of(mic.manager());
    return planned;
}

// One update through the job the window runs too: its checks, its history row, the flash, the restart
// and the settings written back.
TFlashOutcome flashOne(TMicFleet& fleet, TMicrophone& mic, const UpdatePlanner::TPlan& plan) {
    // The job reaches the microphone through these functions alone. Those that use comms() test it
    // at every call, because it may be null; connecting and sending then report false. The lambdas
    // hold mic and fleet by reference, so both must outlive the job. The presence test looks at
    // this microphone's own port and answers 1 or 0.
    TUpdateDeviceAccess access{
        [&mic](int port) { return mic.manager().comms() && mic.manager().comms()->connectToDevice(port); },
        [&mic](const QString& text, int tag) {
            return mic.manager().comms() && mic.manager().comms()->sendString(text, tag);
        },
        [&mic] {
            if (mic.manager().comms())
                mic.manager().comms()->disconnectFromDevice();
        },
        [&mic] { mic.manager().Suspend(); },
        [&mic] { mic.manager().Resume(); },
        [&fleet, &mic] { return fleet.isPresent(mic.port) ? 1 : 0; },
        [&fleet](int port) { return fleet.portSource().isSimulatedPort(port); },
        [&mic] { return &mic.manager(); },
    };
    TFlashOutcome outcome;
    const std::unique_ptr<TUpdateJob> made =
        UpdatePlanner::makeJob(plan, access, std::make_shared<TUpdateHistory>());
    TUpdateJob& job = *made;
    job.timings = flashTimings();
    const QString label = micLabel(mic);
    const QString file = plan.file;
    // The checks before anything reaches the microphone, each with its fix.
    job.readiness = [input = plan.readiness, &label, &file] {
        const std::vector<TReadinessItem> items = UpdateReadiness::check(input);
        TLogger::info(label + QStringLiteral(": readiness before the update:\n") + UpdateReadiness::describe(items));
        if (UpdateReadiness::allPassed(items)) {
            out() << label << ": updating with " << QFileInfo(file).fileName() << '\n';
            out().flush();
        }
        return items;
    };
    TProgressPrinter printer(isatty(STDOUT_FILENO) != 0);
    bool ended = false;
    QObject::connect(&job, &TUpdateJob::statusChanged, [&](const QString& text) { printer.status(text); });
    QObject::connect(&job, &TUpdateJob::replugNeeded, [&] { printer.status(UpdateMessages::replug); });
    QObject::connect(&job, &TUpdateJob::progress,
                     [&](qint64 done, qint64 total) { printer.progress(done, total); });
    QObject::connect(&job, &TUpdateJob::transferred, [&] {
        outcome.transferred = true;
        printer.end();
        printer.status(QStringLiteral("Waiting for the microphone to restart..."));
    });
    QObject::connect(&job, &TUpdateJob::finished, [&](bool ok, const QString& text) {
        ended = true;
        outcome.updated = ok;
        outcome.message = text;
        printer.end();
    });
    // Records the furthest step up to Session; later steps are ignored, and max keeps a return to
    // an earlier step from lowering the value. If it is still Idle after a stop, updateCommand can
    // say that the microphone was not changed.
    QObject::connect(&job, &TUpdateJob::stepChanged, [&](TUpdateJob::TStep step) {
        if (step <= TUpdateJob::TStep::Session)
            outcome.reached = std::max(outcome.reached, step);
    });
    mic.updating = true;
    activeJob = &job;
    // Declared after the job, so it runs before the job is destroyed, and the stop handler cannot
    // find a dangling pointer in activeJob. It also covers any early way out of the function.
    const auto clearActive = qScopeGuard([&mic] {
        activeJob = nullptr;
        mic.updating = false;
    });
    // A stop asked for before this microphone's turn: nothing is sent to it.
    if (stopSignal == 0)
        job.start(plan.file, plan.port);
    else
        outcome.message = QStringLiteral("stopped before the update started");
    // To the transfer's end, then (unless a stop was asked for) through the restart and the settings.
    const auto over = [&] {
        return job.isDone() || (stopSignal != 0 && !job.isRunning());
    };
    // The end of the transfer alone does not satisfy the condition, so this wait runs on into the
    // restart if its limit allows. When the limit passes with the transfer over but the job not
    // done, the second wait grants the restart its own time; if the job is done already, the
    // second one has nothing left to wait for.
    TMicFleet::waitUntil(over, job.timings.overallTimeoutMs + job.timings.secondWaitMs + 10000);
    if (!job.isRunning())
        TMicFleet::waitUntil(over, job.timings.restartWaitMs + 5000);
    printer.end();
    outcome.checks = job.readinessItems();
    // No finished signal came and nobody asked for a stop, so both waits ran out. After a stop the
    // message is left as it is, because updateCommand words that case by how far the update got.
    if (!ended && stopSignal == 0)
        outcome.message = QStringLiteral("the update did not end");
    outcome.transferred = job.transferSucceeded();
    outcome.versionAfter = job.firmwareVersionAfter();
    outcome.settings = job.settingsText();
    return outcome;
}

QString plain(const QString& message) {
    return plainMessage(message);
}

// An update of this microphone that an earlier program left after the load command is finished first:
// its settings from before are written back and its result recorded.
void finishUnfinishedUpdate(TMicrophone& mic) {
    // Writing settings back needs a microphone that answers, so one in another state is left for a
    // later run.
    if (mic.state != TMicrophone::TState::Ok)
        return;
    TUnfinishedUpdate unfinished(mic.manager(), std::make_shared<TUpdateHistory>(), 15000);
    // False means that there is nothing to finish for this microphone, and no line is printed.
    if (!unfinished.start())
        return;
    // Ends with the work done, with a stop request or after 20 seconds. In the last two cases
    // nothing is printed, since there is no result to tell.
    TMicFleet::waitUntil([&] { return unfinished.isDone() || stopSignal != 0; }, 20000);
    if (unfinished.isDone())
        out() << micLabel(mic) << ": " << escapedControls(unfinished.text()) << '\n';
}

int updateCommand(TMicFleet& fleet, const TCliArguments& args) {
    QString problem;
    std::vector<TMicrophone*> targets = selectMicrophones(fleet, args, problem);
    if (targets.empty()) {
        err() << "padmist-cli: " << problem << '\n';
        return exitNoMicrophone;
    }
    // Comes before any planning: plannedMicrophone reads the settings to keep from the device, so
    // the ones left over from an interrupted update have to be written back first.
    for (TMicrophone* mic : targets)
        finishUnfinishedUpdate(*mic);
    TUpdateCheck check;
    check.programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Tested once, before the loop, so a problem with this file ends the command before a flash is
    // started on any microphone.
    if (QString reason; !check.checkKeySetFile(&reason)) {
        err() << "padmist-cli: " << escapedControls(reason) << '\n';
        return exitSomeFailed;
    }
    UpdatePlanner::TRequest request;
    request.programFolder = check.programFolder;
    // With --yes a file of the same or a lower version is accepted; without it the planner answers
    // NotNewer, which the loop below reports.
    request.allowNotNewer = args.yes;
    if (!args.file.isEmpty()) {
        if (!QFileInfo(args.file).isFile()) {
            err() << "padmist-cli: " << args.file << ": no such file\n";
            return exitUsage;
        }
        // The file is tested before the first microphone's turn, so a wrong file is a usage error
        // for the whole command and not a failure repeated for each one.
        if (!UpdatePlanner::passesGate(args.file)) {
            err() << "padmist-cli: " << args.file << ": not a valid Harlune microphone firmware file\n";
            return exitUsage;
        }
        // Given by the user, it is flashed into every microphone, one that calls for help included.
        request.source = UpdatePlanner::TSource::GivenFile;
        // Made absolute once, so the plans do not depend on the current folder later on.
        request.givenFile = QFileInfo(args.file).absoluteFilePath();
    } else {
        check.scanLocalFirmware();
        request.newestLocalFile = check.localFirmwareFileName; // the scan names the file with its folder
    }

    // A microphone that fails does not end the loop: the others still get their turn, and the
    // failure shows in the exit status. After a stop request the loop also goes on, so that the
    // remaining microphones are named as not updated.
    bool anyFailed = false;
    for (TMicrophone* mic : targets) {
        const QString label = micLabel(*mic);
        QCoreApplication::processEvents(); // a stop request waiting to be handled is seen before the next turn
        if (stopSignal != 0) {
            out() << label << ": not updated: stopped before its turn\n";
            anyFailed = true;
            continue;
        }
        if (mic->state != TMicrophone::TState::Ok && mic->state != TMicrophone::TState::NeedsUpdate) {
            out() << label << ": FAILED: " << notReady(*mic) << '\n';
            anyFailed = true;
            continue;
        }
        const TPlannedMicrophone planned = plannedMicrophone(fleet, *mic);
        // A copy for this microphone, because without --file the source depends on the state it is
        // in and must not carry over to the next one.
        UpdatePlanner::TRequest forThis = request;
        if (args.file.isEmpty())
            forThis.source = UpdatePlanner::automaticSource(planned);
        const UpdatePlanner::TPlan plan = UpdatePlanner::plan(forThis, planned);
        switch (plan.refusal) {
        case UpdatePlanner::TRefusal::None:
            break;
        // Not a failure: the microphone already has this version or a newer one. anyFailed stays
        // as it is, so running the command again on an up-to-date fleet ends with status 0. The
        // continue inside this switch goes on with the next microphone.
        case UpdatePlanner::TRefusal::NotNewer:
            out() << label << ": " << escapedControls(plan.message)
                  << (plan.verdict == UpdatePolicy::TVerdict::Same ? " --yes flashes it again\n"
                                                                   : " --yes flashes the older one\n");
            continue;
        case UpdatePlanner::TRefusal::NoFile:
            out() << label << ": FAILED: no firmware file in " << QDir::toNativeSeparators(TUpdateCheck::dataFolder())
                  << "; give --file or run check-update\n";
            anyFailed = true;
            continue;
        case UpdatePlanner::TRefusal::BaseFileMissing:
        case UpdatePlanner::TRefusal::NotFirmware:
            // The same refusals can concern the base file beside the program or a file from
            // elsewhere. For the base file the user is told that the installation lacks something;
            // otherwise the planner's own message is shown.
            if (forThis.source == UpdatePlanner::TSource::BaseFile) {
                out() << label << ": FAILED: needs an update, but the base firmware file "
                      << baseUpdateFileName
                      << (plan.refusal == UpdatePlanner::TRefusal::BaseFileMissing ? " is missing"
                                                                                   : " is damaged")
                      << " beside the program\n";
            } else {
                out() << label << ": FAILED: " << plain(plan.message) << '\n';
            }
            anyFailed = true;
            continue;
        // Catches the refusals without a case of their own, so one added to the planner is
        // reported as a failure instead of falling through to the flash.
        default:
            out() << label << ": FAILED: " << plain(plan.message) << '\n';
            anyFailed = true;
            continue;
        }
        const std::optional<TKeptSettings>& kept = plan.kept;
        // Taken from the plan's input before the flash, because the microphone's own version may
        // be different afterwards. Empty for one that did not answer, and the "from" part is then
        // left out.
        const QString before = escapedControls(planned.versionText);
        const TFlashOutcome outcome = flashOne(fleet, *mic, plan);
        // Judged before the stop request: failed checks explain by themselves why nothing was
        // flashed, even if a signal came as well.
        if (!UpdateReadiness::allPassed(outcome.checks)) {
            out() << label << ": FAILED: not ready for an update\n";
            for (const QString& line : UpdateReadiness::describe(outcome.checks).split(QLatin1Char('\n')))
                out() << "  " << line << '\n';
            anyFailed = true;
            continue;
        }
        if (stopSignal != 0) {
            // What was done, and what brings the microphone back when it is left in its loader.
            anyFailed = true;
            // The order of these branches matters. Nothing begun comes first, then a completed
            // update, then a transfer without confirmation, and what remains is a flash that was
            // begun and did not succeed. Since an updated microphone was transferred too, testing
            // the transfer earlier would call a finished update unconfirmed.
            if (outcome.reached == TUpdateJob::TStep::Idle)
                out() << label << ": stopped before the update started; the microphone was not changed\n";
            else if (outcome.updated)
                out() << label << ": updated (the update was finished before stopping)"
                      << (before.isEmpty() ? QString() : QStringLiteral("; it had ") + before) << '\n';
            else if (outcome.transferred)
                out() << label
                      << ": stopped after the transfer, before the microphone was back: the update is not "
                         "confirmed"
                      << (kept ? QStringLiteral("; settings not written back: ") + kept->describe()
                               : QString())
                      << "\n  They are written back, and the update confirmed, when the microphone is next "
                         "found "
                         "(by the window or padmist-cli update)\n";
            else
                out() << label << ": FAILED: " << plain(outcome.message)
                      << "\n  The microphone may need an update; run: padmist-cli update --port " << mic->port
                      << '\n';
            continue;
        }
        if (!outcome.updated) {
            out() << label << ": FAILED: " << plain(outcome.message) << '\n';
            // Even a failed update can have done something with the kept settings, and the user
            // learns of it here.
            if (kept && !outcome.settings.isEmpty())
                out() << label << ": " << outcome.settings << '\n';
            anyFailed = true;
            continue;
        }
        out() << label << ": updated" << (before.isEmpty() ? QString() : QStringLiteral(" from ") + before)
              << (outcome.versionAfter.isEmpty()
                      ? QString()
                      : QStringLiteral(" to ") + escapedControls(outcome.versionAfter))
              << '\n';
        if (kept) {
            out() << label << ": " << outcome.settings << '\n';
            // The job tells the result of writing the settings back as text, and this beginning of
            // it stands for success. If that wording is changed, this test has to change with it,
            // or good updates would end with exitSomeFailed.
            if (!outcome.settings.startsWith(QStringLiteral("Settings kept")))
                anyFailed = true;
        }
    }
    return anyFailed ? exitSomeFailed : exitDone;
}

// ---- check-update ----

int checkUpdateCommand(TMicFleet& fleet, const TCliArguments& args) {
    TUpdateCheck check;
    check.programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // A first scan, so that the files already here are known to the server check, and are the
    // whole answer when no check is made.
    check.scanLocalFirmware();
    const TOptions options;
    QString baseUrl = options.harluneServerURL.isEmpty() ? TOptions::defaultHarluneServerURL : options.harluneServerURL;
    // The base address must end with a slash, because names are put behind it; one is added just
    // when it is missing.
    if (!baseUrl.endsWith(QLatin1Char('/')))
        baseUrl += QLatin1Char('/');
    // The lowest version of those plugged in decides whether a newer file is fetched.
    std::optional<THLVersionNumber> lowest;
    // Microphones that did not answer have no version to compare and are passed over. With
    // versions 2.4, 2.1 and 3.0 the result is 2.1. If none answered, lowest stays empty, and the
    // check is told so.
    for (const auto& mic : fleet.microphones()) {
        if (mic->state != TMicrophone::TState::Ok)
            continue;
        const THLVersionNumber v = mic->manager().currentFirmwareVersion();
        if (!lowest || lowest->higherThan(v))
            lowest = v;
    }
    check.setMicrophoneFirmware(lowest);
    // --skip-metered: on a metered connection only the files already here count.
    const QString metered = args.skipMetered ? CheckUpdateNotices::meteredReason() : QString();
    if (metered.isEmpty()) {
        // The check runs on the event loop, so the flag is set by its signal while waitUntil keeps
        // the loop going. The limit is 5 seconds longer than the check's own, so the check can
        // normally end by itself first.
        bool done = false;
        QObject::connect(&check, &TUpdateCheck::checkDone, [&] { done = true; });
        check.startServerCheck(baseUrl);
        TMicFleet::waitUntil([&] { return done; }, check.settings.overallTimeoutMs + 5000);
        check.waitForServerCheck();
        // The check may have put a new file in the folder, so the scan is repeated; the local file
        // and version read below come from it.
        check.scanLocalFirmware();
    }
    TUpdateCheck::TServerOffer offer = check.serverOffer();
    // No server was asked, so the offer holds nothing of its own, and its error field carries the
    // reason into both the JSON and the text form.
    if (!metered.isEmpty())
        offer.error = QStringLiteral("not asked: ") + metered;
    const QString localFile = check.localFirmwareFileName;
    const THLVersionNumber localVersion = check.localFirmwareVersion;

    if (args.json) {
        // File and version are filled just when the service was reached and named a file;
        // otherwise both are null. An error can stand beside a named file, which means that it was
        // offered but not taken.
        QJsonObject service{{QStringLiteral("url"), baseUrl},
                            {QStringLiteral("reached"), offer.reached},
                            {QStringLiteral("file"), offer.reached && !offer.fileName.isEmpty() ? QJsonValue(offer.fileName) : QJsonValue()},
                            {QStringLiteral("version"), offer.reached && !offer.fileName.isEmpty() ? QJsonValue(offer.version.toShortString()) : QJsonValue()},
                            {QStringLiteral("error"), offer.error.isEmpty() ? QJsonValue() : QJsonValue(offer.error)}};
        QJsonObject local{{QStringLiteral("file"), localFile.isEmpty() ? QJsonValue() : QJsonValue(localFile)},
                          {QStringLiteral("version"), localFile.isEmpty() ? QJsonValue() : QJsonValue(localVersion.toShortString())}};
        QJsonArray list;
        for (const auto& mic : fleet.microphones()) {
            const bool known = mic->state == TMicrophone::TState::Ok;
            list.append(QJsonObject{
                {QStringLiteral("port"), mic->port},
                {QStringLiteral("state"), TMicrophone::stateName(mic->state)},
                {QStringLiteral("serialNumber"), textOrNull(mic->manager().serialNumber(), known)},
                {QStringLiteral("firmwareVersion"), textOrNull(mic->manager().firmwareVersion(), known)},
                {QStringLiteral("updateAvailable"),
                 UpdatePlanner::updateAvailable(plannedMicrophone(fleet, *mic), localFile, localVersion)}});
        }
        printJson({{QStringLiteral("version"), 1},
                   {QStringLiteral("service"), service},
                   {QStringLiteral("local"), local},
                   {QStringLiteral("microphones"), list}});
    } else {
        // The tests go from not asked through not reached and nothing offered to an offer with an
        // error, and the last branch is a clean offer. Each one relies on the earlier ones having
        // failed: an error is read as "not taken" only once a file name is known to exist.
        if (!metered.isEmpty())
            out() << "Update service: " << offer.error << '\n';
        else if (!offer.reached)
            out() << "Update service: not reached (" << (offer.error.isEmpty() ? QStringLiteral("no answer") : offer.error) << ")\n";
        else if (offer.fileName.isEmpty())
            out() << "Update service: offers no firmware\n";
        else if (!offer.error.isEmpty())
            out() << "Update service: offers " << offer.fileName << " (" << offer.version.toShortString()
                  << "), not taken: " << offer.error << '\n';
        else
            out() << "Update service: offers " << offer.fileName << " (" << offer.version.toShortString() << ")\n";
        if (localFile.isEmpty())
            out() << "Newest local file: none\n";
        else
            out() << "Newest local file: " << localFile << " (" << localVersion.toShortString() << ")\n";
        for (const auto& mic : fleet.microphones()) {
            out() << micLabel(*mic) << ": ";
            // A microphone that calls for an update gets its own words here, because notReady
            // would tell the user to run the command for settings and this line is about firmware.
            if (mic->state == TMicrophone::TState::NeedsUpdate)
                out() << "needs an update\n";
            else if (mic->state != TMicrophone::TState::Ok)
                out() << notReady(*mic) << '\n';
            else
                out() << "firmware " << escapedControls(mic->manager().firmwareVersion())
                      << (UpdatePlanner::updateAvailable(plannedMicrophone(fleet, *mic), localFile,
                                                         localVersion)
                              ? QStringLiteral(", update available")
                              : QStringLiteral(", up to date"))
                      << '\n';
        }
    }
    // Only gathers the notices while the fleet and its microphones still exist. main delivers them
    // after the fleet is gone and the ports are closed.
    if (args.notify)
        CheckUpdateNotices::collect(fleet, localFile, localVersion);
    // A file offered but not taken (download cut short, refused, not firmware) is a failure too; a
    // service left alone on purpose is not.
    return !metered.isEmpty() || (offer.reached && offer.error.isEmpty()) ? exitDone : exitSomeFailed;
}

} // namespace

// Works from cheap to costly: the command line, the confirmation of channels and the plan file are
// settled before the log is opened, and the log before any port. An error in what the user typed
// therefore leaves no trace on a microphone. Everything after TLogger::open has to pass
// TLogger::close on its way out.
int main(int argc, char** argv) {
#ifdef SIGPIPE
    // A reader that goes away (`| head -n 1`) must not end a flash half-way and leave the microphone in
    // its loader: a failed write only loses its text. A handler rather than SIG_IGN, so that programs
    // started from here get the default back.
    struct sigaction brokenPipe {};
    brokenPipe.sa_handler = onBrokenPipe;
    sigaction(SIGPIPE, &brokenPipe, nullptr);
#endif
    // Started before the application object, so that metricsCommand, which gets it, can count the
    // start-up as well.
    QElapsedTimer started;
    started.start();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("padmist-cli"));
    QCoreApplication::setApplicationVersion(getAppVersion());

    TCliArguments args;
    // The first argument is the program's own name, which the parser does not expect.
    const QString problem = parseCliArguments(QCoreApplication::arguments().mid(1), args);
    if (!problem.isEmpty()) {
        err() << "padmist-cli: " << problem << "\n\n" << cliUsage(args.commandName);
        return exitUsage;
    }
    // These commands end here, before the stop handler, the log and the fleet are set up. The
    // others leave the switch through default.
    switch (args.command) {
    case TCliArguments::TCommand::Help:
        out() << cliUsage(args.commandName);
        return exitDone;
    case TCliArguments::TCommand::Version:
        out() << "padmist-cli " << getAppVersion() << '\n';
        return exitDone;
    case TCliArguments::TCommand::SupportBundle:
        // Opens no microphone and leaves the log to a window that may be running.
        return supportBundleCommand(args);
    default:
        break;
    }
    // Reads channel2 whenever channel1 is set, so the parser has to deliver the two together. The
    // question is settled from the command line alone, before a port is opened.
    if (args.command == TCliArguments::TCommand::Set && args.channel1 && !args.yes) {
        const QString refusal = channelRefusal(*args.channel1, *args.channel2);
        if (!refusal.isEmpty()) {
            err() << "padmist-cli: --channels: " << refusal << '\n';
            return exitUsage;
        }
    }
    TPlan plan;
    if (args.command == TCliArguments::TCommand::Apply) {
        // The plan is read completely before the fleet exists, so a mistake in its last section
        // cannot leave half of the microphones changed.
        const QString planProblem = readPlanFile(args.plan, args.yes, plan);
        if (!planProblem.isEmpty()) {
            err() << "padmist-cli: " << planProblem << '\n';
            return exitUsage;
        }
    }

    // Only commands that write to a microphone get the stop handler. The others keep the default
    // action of the signals and end at once, as they leave nothing half done on a device.
    const bool changesMicrophones = args.command == TCliArguments::TCommand::Update ||
                                    args.command == TCliArguments::TCommand::Set ||
                                    args.command == TCliArguments::TCommand::Apply ||
                                    args.command == TCliArguments::TCommand::RestoreDefaults;
    if (changesMicrophones) {
        // A stop request does not cut a flash short (a microphone left in its loader needs an update),
        // nor a setting whose reply is on its way; what was done by then is said.
        TerminationSignals::install(&app, [] {
            // The first signal is kept and decides the exit status; a later one does not replace
            // it. If its number is not known, SIGTERM stands in, since 0 would mean that no stop
            // was asked for.
            if (stopSignal == 0)
                stopSignal = TerminationSignals::lastSignal() > 0 ? TerminationSignals::lastSignal() : SIGTERM;
            TLogger::info(QStringLiteral("Stop requested by signal ") + QString::number(stopSignal));
            // Passed on at every signal while a job is active. The message appears just when the
            // job answers that it goes on with the flash, so the user knows why the program does
            // not end yet.
            if (activeJob && activeJob->requestStop())
                err() << "padmist-cli: finishing the flash under way first; stopping it now would leave the "
                         "microphone in its loader\n";
        });
    }
    // Opened after the commands that need no log have returned. Each return below this line closes
    // it first.
    TLogger::open(dataSubPath);
    TLogger::info(QStringLiteral("padmist-cli v") + getAppVersion() + QStringLiteral(": ") +
                  QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));
    if (args.command == TCliArguments::TCommand::Mirror) {
        // Opens no microphone.
        const int status = mirrorCommand(args);
        TLogger::info(QStringLiteral("padmist-cli ended with status ") + QString::number(status));
        TLogger::close();
        return status;
    }
    // Rows left "running" by a program that died are closed before they are read or added to.
    if (args.command == TCliArguments::TCommand::Update || args.command == TCliArguments::TCommand::History)
        TUpdateHistory().markInterrupted();
    // Asked before a fleet exists, because building the list of microphones would compete with the
    // window for the same port. This ends with status 0, since the check is made, only not here.
    if (args.command == TCliArguments::TCommand::CheckUpdate && args.notify &&
        CheckUpdateNotices::windowIsOpen()) {
        // It checks for itself and holds its microphone's port.
        out() << "The window is open: it checks for updates itself\n";
        TLogger::info(QStringLiteral("padmist-cli ended with status 0: the window is open"));
        TLogger::close();
        return exitDone;
    }
    int status = exitDone;
    {
        // The block gives the fleet a shorter life than the program: its destruction at the
        // closing brace lets go of the ports before the notices are delivered.
        TMicFleet fleet(args.timeoutMs);
        const bool forOnePort = args.command == TCliArguments::TCommand::Set ||
                                args.command == TCliArguments::TCommand::RestoreDefaults ||
                                args.command == TCliArguments::TCommand::Update;
        // Has to come before discover(), which would otherwise try the other ports too.
        // check-update, list and apply need the whole fleet and are not narrowed.
        if (forOnePort && args.port)
            fleet.servePortOnly(*args.port);
        fleet.stopRequested = [] {
            return stopSignal != 0;
        };
        // history works from recorded rows, so it does not have to wait for microphones to answer.
        if (args.command != TCliArguments::TCommand::History)
            fleet.discover();
        // Without the list of ports no microphone can be found, and "none connected" would mislead; the
        // update check needs none.
        const QString sourceFailure = fleet.usbMonitor().sourceFailure();
        // metrics reports the failure in its output too.
        const bool needsPorts = args.command != TCliArguments::TCommand::History &&
                                args.command != TCliArguments::TCommand::CheckUpdate &&
                                args.command != TCliArguments::TCommand::Metrics;
        // The command is skipped altogether in this case. Running it would report
        // exitNoMicrophone, and a script could not tell a missing list from a missing microphone.
        if (needsPorts && !sourceFailure.isEmpty()) {
            err() << "padmist-cli: cannot list the serial ports: " << sourceFailure << '\n';
            status = exitNoPortList;
        } else switch (args.command) {
        case TCliArguments::TCommand::List:
            status = listCommand(fleet, args);
            break;
        case TCliArguments::TCommand::Set:
            status = setCommand(fleet, args);
            break;
        case TCliArguments::TCommand::RestoreDefaults:
            status = restoreCommand(fleet, args);
            break;
        case TCliArguments::TCommand::Update:
            status = updateCommand(fleet, args);
            break;
        case TCliArguments::TCommand::CheckUpdate:
            status = checkUpdateCommand(fleet, args);
            break;
        case TCliArguments::TCommand::Apply:
            status = applyCommand(fleet, args, plan);
            break;
        case TCliArguments::TCommand::History:
            status = historyCommand(args);
            break;
        case TCliArguments::TCommand::Metrics:
            status = metricsCommand(fleet, args, sourceFailure, started);
            break;
        default:
            break;
        }
        out().flush();
    }
    // The microphones' ports are closed now: the window that "Update Now" brings up can open them.
    if (args.command == TCliArguments::TCommand::CheckUpdate && args.notify)
        CheckUpdateNotices::deliver(out());
    // Replaces whatever status the command returned, even success: SIGINT, number 2, gives 130 and
    // SIGTERM, number 15, gives 143, as shells report it.
    if (stopSignal != 0) {
        err() << "padmist-cli: stopped by signal " << stopSignal << '\n';
        status = 128 + stopSignal;
    }
    // Both streams are flushed before their status is read, because a buffered stream notices a
    // failed write only when it really writes.
    out().flush();
    err().flush();
    // The failure goes to the log, as the streams themselves can no longer be relied on to show
    // it. The exit status is not changed by it: it tells what happened to the microphones, not to
    // the text.
    if (out().status() == QTextStream::WriteFailed || err().status() == QTextStream::WriteFailed)
        TLogger::info(
            QStringLiteral("padmist-cli could not write all of its output (closed by its reader, or full)"));
    TLogger::info(QStringLiteral("padmist-cli ended with status ") + QString::number(status));
    TLogger::close();
    return status;
}
