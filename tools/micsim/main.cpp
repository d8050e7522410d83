// padmist-micsim: plugs a simulated microphone into the virtual USB bus until told to quit.

#include "ControlChannel.h"
#include "ReplayScript.h"
#include "SimulatedMicrophone.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes to [1] and the event loop reads from [0]; both stay -1 until main()
// creates the pair.
int signalPipe[2] = {-1, -1};

// A signal can interrupt the program at any point, where Qt calls and memory allocation are not
// allowed. write() is, so the handler just passes a byte on and leaves the quitting to the event
// loop.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// Goes to stderr, which leaves stdout to the help text. Qt::endl flushes, so each line appears at
// once even when stderr is redirected to a file.
void printLine(const QString& text) {
    QTextStream err(stderr);
    err << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) << QStringLiteral(" micsim: ")
        << text << Qt::endl;
}

// The doubled backslashes print \r as text, showing which commands end in a carriage return. The
// control commands are described by SimulatedMicrophone::controlHelp(), so changes to them belong
// there.
QString optionsEpilogue() {
    return QStringLiteral(
               "\nThe microphone answers, on the pseudo-terminal it publishes on the bus:\n"
               "  summary\\r          summary=<name>,<serial>,<firmware>,<channel1>,<channel2>,<talk range>,<battery>\n"
               "  RENAME <name>\\r    Name=<name>\n"
               "  coverage=<n>\\r     Coverage = <n>\n"
               "  channel1=<n>\\r     Channel1 = <n>        channel2=<n>\\r  Channel2 = <n>\n"
               "  SetDefaults\\r      SetDefaults (name, channels and talk range back to the defaults)\n"
               "  uload <file>\\r     unplugs, comes back as its loader and fetches keyset1.txt and <file> by\n"
               "                     TFTP over SLIP; an image must start with \"usec\"; the version comes from\n"
               "                     the name (5081_T_AB_1_23.bin.uld gives 1.23); then it reboots (unplug, plug)\n"
               "A microphone that needs an update answers every command with the TFTP read request for\n"
               "keyset1.txt followed by the SLIP END byte, and repeats it like a TFTP client retrying.\n\n") +
           SimulatedMicrophone::controlHelp() +
           QStringLiteral("\nExample: plug a microphone into the bus of a running program:\n"
                          "  padmist-micsim --bus \"$PADMIST_VIRTUAL_BUS\" --control /tmp/mic.ctl &\n"
                          "  echo 'battery 20' > /tmp/mic.ctl; echo unplug > /tmp/mic.ctl\n");
}

} // namespace

// Works in stages: parse the options, turn them into a Config while collecting a problem, prepare
// signal handling, connect the log and control channel, then start the microphone and run the
// event loop. Returns 2 for a bad command line, 1 when something cannot be set up, and otherwise
// the result of the event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("padmist-micsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated Harlune microphone on the virtual USB bus: publishes a device file for a\n"
                       "pseudo-terminal and speaks the microphone's protocol on it until SIGINT, SIGTERM or 'quit'."));
    parser.addHelpOption();
    // Registers an option and returns it, so that later code looks it up by object and not by a
    // repeated string. An option without a value name is a plain flag. None of the calls passes a
    // default, so an option that was not given has an empty value and isSet() tells the cases
    // apart.
    auto add = [&](const QString& names, const QString& help, const QString& value = {}, const QString& def = {}) {
        QCommandLineOption o(names.split(QLatin1Char(',')), help, value, def);
        parser.addOption(o);
        return o;
    };
    const auto busOpt = add(QStringLiteral("bus"), QStringLiteral("Bus folder (default: $PADMIST_VIRTUAL_BUS)."), QStringLiteral("dir"));
    const auto stateOpt = add(QStringLiteral("state"), QStringLiteral("State file (default: <bus>/.micsim-<serial>.state)."), QStringLiteral("file"));
    const auto controlOpt = add(QStringLiteral("control"), QStringLiteral("Control FIFO to create and read commands from (see below)."), QStringLiteral("fifo"));
    const auto portOpt = add(QStringLiteral("port"), QStringLiteral("COM number to take; fails when taken (default: the lowest free)."), QStringLiteral("n"));
    const auto vendorOpt = add(QStringLiteral("vendor"), QStringLiteral("USB vendor id: VID_23DC, VID_9180 or any other (foreign) id."), QStringLiteral("id"));
    const auto productOpt = add(QStringLiteral("product"), QStringLiteral("USB product id: PID_5081 (teacher), PID_5088 (student) or any other."), QStringLiteral("id"));
    const auto interfaceOpt = add(QStringLiteral("interface"), QStringLiteral("Publish as interface NN of a composite device (&MI_NN)."), QStringLiteral("NN"));
    const auto displayOpt = add(QStringLiteral("display-name"), QStringLiteral("Port display name; {port} becomes COMn (default: \"Harlune Microphone ({port})\")."), QStringLiteral("text"));
    const auto serialOpt = add(QStringLiteral("serial"), QStringLiteral("Serial number (default HL50810001)."), QStringLiteral("text"));
    const auto nameOpt = add(QStringLiteral("name"), QStringLiteral("Microphone name."), QStringLiteral("text"));
    const auto firmwareOpt = add(QStringLiteral("firmware"), QStringLiteral("Firmware version text (default 1.20)."), QStringLiteral("version"));
    const auto ch1Opt = add(QStringLiteral("channel1"), QStringLiteral("Channel of switch position 1."), QStringLiteral("n"));
    const auto ch2Opt = add(QStringLiteral("channel2"), QStringLiteral("Channel of switch position 2."), QStringLiteral("n"));
    const auto rangeOpt = add(QStringLiteral("talk-range"), QStringLiteral("TalkRange level."), QStringLiteral("n"));
    const auto batteryOpt = add(QStringLiteral("battery"), QStringLiteral("Battery level in percent (default 85)."), QStringLiteral("percent"));
    const auto dNameOpt = add(QStringLiteral("default-name"), QStringLiteral("Factory name, also restored by SetDefaults (default Classroom)."), QStringLiteral("text"));
    const auto dCh1Opt = add(QStringLiteral("default-channel1"), QStringLiteral("Factory channel 1 (default 0)."), QStringLiteral("n"));
    const auto dCh2Opt = add(QStringLiteral("default-channel2"), QStringLiteral("Factory channel 2 (default 1)."), QStringLiteral("n"));
    const auto dRangeOpt = add(QStringLiteral("default-talk-range"), QStringLiteral("Factory TalkRange level (default 3)."), QStringLiteral("n"));
    const auto lineEndOpt = add(QStringLiteral("line-end"), QStringLiteral("Reply line end: crlf, cr or lf (default crlf)."), QStringLiteral("kind"));
    const auto needsUpdateOpt = add(QStringLiteral("needs-update"), QStringLiteral("Be a microphone that needs an update (call for help)."));
    const auto unpluggedOpt = add(QStringLiteral("unplugged"), QStringLiteral("Start unplugged (plug later through the control FIFO)."));
    const auto silentOpt = add(QStringLiteral("silent"), QStringLiteral("Never answer."));
    const auto delayOpt = add(QStringLiteral("delay"), QStringLiteral("Send every reply this many milliseconds late."), QStringLiteral("ms"));
    const auto chunksOpt = add(QStringLiteral("chunks"), QStringLiteral("Split replies into chunks of these sizes (comma list; the last repeats)."), QStringLiteral("sizes"));
    const auto gapOpt = add(QStringLiteral("chunk-gap"), QStringLiteral("Milliseconds between chunks."), QStringLiteral("ms"));
    const auto noiseOpt = add(QStringLiteral("noise"), QStringLiteral("Answer with random bytes."));
    const auto floodOpt = add(QStringLiteral("flood"), QStringLiteral("Send random bytes at full speed while the port is open."));
    const auto paceOpt = add(QStringLiteral("pace"), QStringLiteral("Limit the line to this many bytes per second, both directions."), QStringLiteral("bytes"));
    const auto loaderOpt = add(QStringLiteral("loader-delay"), QStringLiteral("After uload the loader comes back after MS milliseconds (default 2000), 'never', or 'manual' (on the next plug)."), QStringLiteral("ms|never|manual"));
    const auto resetOnFlashOpt = add(QStringLiteral("reset-on-flash"), QStringLiteral("A flash resets name, channels and TalkRange to the factory settings, as some firmware does."));
    const auto rebootOpt = add(QStringLiteral("reboot-delay"), QStringLiteral("Milliseconds unplugged when rebooting after a flash (default 1000)."), QStringLiteral("ms"));
    const auto tftpTimeoutOpt = add(QStringLiteral("tftp-timeout"), QStringLiteral("Loader's TFTP retransmission time-out (default 1000 ms)."), QStringLiteral("ms"));
    const auto tftpRetriesOpt = add(QStringLiteral("tftp-retries"), QStringLiteral("Loader's TFTP retransmissions before it gives up (default 5)."), QStringLiteral("n"));
    const auto blksizeOpt = add(QStringLiteral("blksize"), QStringLiteral("Loader asks for this block size (RFC 2348); default: not asked."), QStringLiteral("bytes"));
    const auto windowOpt = add(QStringLiteral("windowsize"), QStringLiteral("Loader asks for this window size (RFC 7440); default: not asked."), QStringLiteral("blocks"));
    const auto baseVersionOpt = add(QStringLiteral("base-firmware"), QStringLiteral("Version given to an image whose name carries none, e.g. 5081T.BIN.uld (default 1.0)."), QStringLiteral("version"));
    const auto replayOpt = add(QStringLiteral("replay"), QStringLiteral("Be the microphone of a diagnostic log recorded with Serial Communications logging: answer each command with its recorded replies and delays; prints the log lines it cannot use."), QStringLiteral("log"));
    const auto speedOpt = add(QStringLiteral("speed"), QStringLiteral("With --replay: divide the recorded delays by this factor (default 1)."), QStringLiteral("x"));
    const auto ttyOpt = add(QStringLiteral("tty"), QStringLiteral("Serve this existing tty (a USB gadget's /dev/ttyGSn) instead of a pseudo-terminal on the bus; needs --configfs-gadget."), QStringLiteral("path"));
    const auto gadgetOpt = add(QStringLiteral("configfs-gadget"), QStringLiteral("With --tty: the configfs gadget folder whose UDC file plugs (binds) and unplugs (unbinds) it."), QStringLiteral("dir"));
    const auto udcOpt = add(QStringLiteral("udc"), QStringLiteral("With --tty: the USB device controller to bind to (default: the first in /sys/class/udc)."), QStringLiteral("name"));
    const auto byteLogOpt = add(QStringLiteral("byte-log"), QStringLiteral("Append every byte received, as it arrives, to this file (one line per read, escaped)."), QStringLiteral("file"));
    const auto quietOpt = add(QStringLiteral("quiet"), QStringLiteral("Log nothing but errors."));

    // QCommandLineParser's own help lacks the protocol and control language; print both.
    if (app.arguments().contains(QStringLiteral("--help")) || app.arguments().contains(QStringLiteral("-h"))) {
        // This has to come before parser.process(), which on seeing the help option would print
        // its own text and exit.
        QTextStream(stdout) << parser.helpText() << optionsEpilogue();
        return 0;
    }
    // Ends the program itself on an unknown option or a missing value, so the code below deals
    // only with the values.
    parser.process(app);

    // Holds one message. The checks below go on after an error and a later one replaces an earlier
    // one; nothing is started until it has been found empty.
    QString problem;
    // Leaves the target at its Config default when the option is absent or invalid. Text that is
    // no number, or one too large for int, fails like a value below the minimum: a port of 0 gives
    // "--port: expected a number of at least 1".
    auto intOpt = [&](const QCommandLineOption& o, int& target, int minimum) {
        if (!parser.isSet(o))
            return;
        bool ok = false;
        const int v = parser.value(o).toInt(&ok);
        if (!ok || v < minimum)
            problem = QStringLiteral("--%1: expected a number of at least %2").arg(o.names().first()).arg(minimum);
        else
            target = v;
    };
    // For settings where "not given" must differ from every number: a channel1 of 0 sets the value
    // 0, while leaving the option out keeps the optional as it was.
    auto optInt = [&](const QCommandLineOption& o, std::optional<int>& target) {
        int v = 0;
        if (parser.isSet(o)) {
            // The lowest int as minimum admits every int, so only text that does not parse is
            // refused. After such an error the target holds 0, but the program ends before using
            // it.
            intOpt(o, v, std::numeric_limits<int>::min());
            target = v;
        }
    };
    // An empty text given on the command line still counts as given, since isSet() decides and not
    // the value.
    auto optText = [&](const QCommandLineOption& o, std::optional<QString>& target) {
        if (parser.isSet(o))
            target = parser.value(o);
    };

    SimulatedMicrophone::Config cfg;
    // The option wins over the environment variable. With neither, the folder is empty, which is
    // accepted further down only when a tty is served instead.
    cfg.busFolder = parser.isSet(busOpt) ? parser.value(busOpt) : qEnvironmentVariable("PADMIST_VIRTUAL_BUS");
    cfg.stateFile = parser.value(stateOpt);
    if (parser.isSet(portOpt)) {
        intOpt(portOpt, cfg.port, 1);
        // Someone who names a port wants that one, so a taken number is to be an error and not a
        // reason to pick another.
        cfg.strictPort = true;
    }
    optText(vendorOpt, cfg.vendorId);
    optText(productOpt, cfg.productId);
    // Only the number is given on the command line: 02 becomes MI_02.
    if (parser.isSet(interfaceOpt))
        cfg.interfaceSuffix = QStringLiteral("MI_") + parser.value(interfaceOpt);
    if (parser.isSet(displayOpt))
        cfg.displayName = parser.value(displayOpt);
    optText(serialOpt, cfg.serialNumber);
    optText(nameOpt, cfg.name);
    optText(firmwareOpt, cfg.firmwareVersion);
    optInt(ch1Opt, cfg.channel1);
    optInt(ch2Opt, cfg.channel2);
    optInt(rangeOpt, cfg.talkRange);
    optInt(batteryOpt, cfg.battery);
    if (parser.isSet(dNameOpt))
        cfg.defaults.name = parser.value(dNameOpt);
    // The factory settings are plain values and not optionals, so an option left out keeps the
    // number Config starts with.
    intOpt(dCh1Opt, cfg.defaults.channel1, std::numeric_limits<int>::min());
    intOpt(dCh2Opt, cfg.defaults.channel2, std::numeric_limits<int>::min());
    intOpt(dRangeOpt, cfg.defaults.talkRange, std::numeric_limits<int>::min());
    if (parser.isSet(lineEndOpt)) {
        // Lower-cased first, so CRLF works as well as crlf.
        const QString v = parser.value(lineEndOpt).toLower();
        if (v == QLatin1String("crlf"))
            cfg.lineEnd = "\r\n";
        else if (v == QLatin1String("cr"))
            cfg.lineEnd = "\r";
        else if (v == QLatin1String("lf"))
            cfg.lineEnd = "\n";
        else
            problem = QStringLiteral("--line-end: expected crlf, cr or lf");
    }
    // Only switched on here, never off, so without the flag the Config default stands. The fault
    // flags below are assigned either way.
    if (parser.isSet(needsUpdateOpt))
        cfg.needsUpdate = true;
    cfg.startPlugged = !parser.isSet(unpluggedOpt);
    cfg.faults.silent = parser.isSet(silentOpt);
    cfg.faults.noise = parser.isSet(noiseOpt);
    cfg.faults.flood = parser.isSet(floodOpt);
    // Zero is allowed for all three of these; only negative numbers are refused.
    intOpt(delayOpt, cfg.faults.delayMs, 0);
    intOpt(gapOpt, cfg.faults.chunkGapMs, 0);
    intOpt(paceOpt, cfg.faults.paceBytesPerSecond, 0);
    if (parser.isSet(chunksOpt)) {
        // Empty parts are skipped, so 1,,5 means the same as 1,5. The order is kept, because the
        // last size is the one that repeats.
        for (const QString& s : parser.value(chunksOpt).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // toInt() returns 0 for text that is no number, so the one check covers words, zero
            // and negative sizes.
            const int n = s.toInt();
            if (n <= 0)
                problem = QStringLiteral("--chunks: sizes are positive numbers");
            cfg.faults.chunkSizes.append(n);
        }
    }
    if (parser.isSet(loaderOpt)) {
        // The two words are compared exactly as written. Anything else must be a number of
        // milliseconds, which sets the delay and leaves loaderReturn at its default: 500 makes the
        // delay 500 ms.
        const QString v = parser.value(loaderOpt);
        if (v == QLatin1String("never"))
            cfg.loaderReturn = SimulatedMicrophone::LoaderReturn::Never;
        else if (v == QLatin1String("manual"))
            cfg.loaderReturn = SimulatedMicrophone::LoaderReturn::Manual;
        else
            intOpt(loaderOpt, cfg.loaderDelayMs, 0);
    }
    intOpt(rebootOpt, cfg.rebootDelayMs, 0);
    cfg.resetOnFlash = parser.isSet(resetOnFlashOpt);
    // A time-out must be at least 1 ms, while 0 retries is valid and means giving up without
    // sending again.
    intOpt(tftpTimeoutOpt, cfg.tftp.timeoutMs, 1);
    intOpt(tftpRetriesOpt, cfg.tftp.retries, 0);
    intOpt(blksizeOpt, cfg.tftp.blockSize, 8);
    intOpt(windowOpt, cfg.tftp.windowSize, 1);
    // intOpt() checks only a lower bound, so the upper limits of the two TFTP options are tested
    // here. Together they allow block sizes from 8 to 65464 and windows from 1 to 65535.
    if (cfg.tftp.blockSize > 65464 || cfg.tftp.windowSize > 65535)
        problem = QStringLiteral("--blksize is at most 65464, --windowsize at most 65535");
    if (parser.isSet(baseVersionOpt))
        cfg.baseFirmwareVersion = parser.value(baseVersionOpt);
    if (parser.isSet(speedOpt)) {
        bool ok = false;
        cfg.replaySpeed = parser.value(speedOpt).toDouble(&ok);
        // Written as a negated comparison so that NaN is refused too, since every comparison with
        // NaN is false. A factor without a replay log would have no effect, so it is reported as a
        // mistake.
        if (!ok || !(cfg.replaySpeed > 0) || !parser.isSet(replayOpt))
            problem = QStringLiteral("--speed: expected a factor above 0, with --replay");
    }
    // The log is read only when the options before it were in order; otherwise its messages would
    // bury the real problem, or an error here would replace it.
    if (parser.isSet(replayOpt) && problem.isEmpty()) {
        QFile log(parser.value(replayOpt));
        if (!log.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("--replay: cannot read ") + log.fileName() + QStringLiteral(": ") + log.errorString();
        } else {
            QStringList unusable;
            // Held by a shared pointer, so copies of the Config share one parsed script.
            cfg.replay = std::make_shared<ReplayScript>(ReplayScript::parse(log.readAll(), &unusable));
            // Lines that cannot be used are reported but do not stop the run; only a log without a
            // single command does.
            for (const QString& line : unusable)
                printLine(QStringLiteral("replay: not used: ") + line);
            if (cfg.replay->exchanges().isEmpty())
                problem = QStringLiteral("--replay: no command in ") + log.fileName() +
                          QStringLiteral(" (record with Serial Communications logging on)");
            else
                printLine(QStringLiteral("replay: %1 commands from %2").arg(cfg.replay->exchanges().size()).arg(log.fileName()));
        }
    }
    cfg.ttyPath = parser.value(ttyOpt);
    cfg.gadgetFolder = parser.value(gadgetOpt);
    cfg.udcName = parser.value(udcOpt);
    // True when exactly one of the two is given: the tty carries the data and the gadget folder
    // does the plugging, so neither is enough alone. With both, a bus folder is not required.
    if (cfg.ttyPath.isEmpty() != cfg.gadgetFolder.isEmpty())
        problem = QStringLiteral("--tty and --configfs-gadget go together");
    else if (cfg.busFolder.isEmpty() && cfg.ttyPath.isEmpty())
        problem = QStringLiteral("no bus folder: give --bus or set PADMIST_VIRTUAL_BUS");
    // Up to here no signal handler, log file or control FIFO has been set up, so there is nothing
    // to undo.
    if (!problem.isEmpty()) {
        printLine(problem);
        return 2;
    }

    // Must exist before the handlers are installed, or an early signal would write to descriptor
    // -1 and be lost. SOCK_CLOEXEC keeps both ends out of programs this process may execute.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        printLine(QStringLiteral("cannot create the signal pipe"));
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Lets system calls that can be restarted carry on after the signal, where they would
    // otherwise fail with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Sent when the controlling terminal closes; handled like the other two, so that this also
    // ends with an unplug.
    sigaction(SIGHUP, &sa, nullptr);
    // Notices the byte only while the event loop runs. A signal that arrives earlier, during
    // start(), is not lost: its byte waits in the socket and ends the loop soon after it begins.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char c;
        // Takes out one byte, as otherwise the notifier would keep firing. A second signal leaves
        // another byte, which merely asks to quit again.
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        QCoreApplication::quit();
    });

    const bool quiet = parser.isSet(quietOpt);
    // Created before the connections but started only after them, so that messages and bytes from
    // start() are not missed.
    SimulatedMicrophone mic(cfg);
    if (!quiet)
        QObject::connect(&mic, &SimulatedMicrophone::message, &app, printLine);
    // Queued, so the microphone finishes what it is doing before the program quits. It also makes
    // a request sent before app.exec() count: a direct quit() would have no effect then, while the
    // queued one is delivered once the loop runs.
    QObject::connect(&mic, &SimulatedMicrophone::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    QFile byteLog(parser.value(byteLogOpt));
    if (parser.isSet(byteLogOpt)) {
        // Append keeps the lines of earlier runs. Unbuffered hands each line to the system at
        // once, so the log can be followed live and is complete up to the last read if the program
        // is killed.
        if (!byteLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            printLine(QStringLiteral("--byte-log: ") + byteLog.errorString());
            return 1;
        }
        QObject::connect(&mic, &SimulatedMicrophone::bytesReceived, &app, [&byteLog](const QByteArray& bytes) {
            QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")).toLatin1();
            for (const char c : bytes) {
                // Where char is signed, a byte such as 0xC0 would be negative and print as a long
                // number; as unsigned it gives \xc0.
                const auto u = static_cast<unsigned char>(c);
                // Printable ASCII stays readable and the rest becomes \x with two hex digits: a
                // carriage return is written as \x0d. The backslash is escaped as well, to \x5c,
                // so a backslash in the log always begins an escape and the line can be turned
                // back into the exact bytes.
                line += (u >= 0x20 && u < 0x7F && c != '\\') ? QByteArray(1, c)
                                                             : QByteArray("\\x") + QByteArray::number(u, 16).rightJustified(2, '0');
            }
            byteLog.write(line + '\n');
        });
    }

    // Stays unopened without the option. Declared after mic and therefore destroyed before it, so
    // the reference captured below cannot outlive the microphone.
    ControlChannel control;
    if (parser.isSet(controlOpt)) {
        QString error;
        // A FIFO that cannot be opened ends the program before the microphone is started.
        if (!control.open(parser.value(controlOpt), &error)) {
            printLine(error);
            return 1;
        }
        QObject::connect(&control, &ControlChannel::commandReceived, &mic, [&mic](const QString& line) {
            QString error;
            // A command that fails is only reported; a typing mistake written to the FIFO does not
            // end the simulation.
            if (!mic.execute(line, &error))
                printLine(QStringLiteral("control: ") + error);
        });
    }

    QString error;
    if (!mic.start(&error)) {
        printLine(error);
        return 1;
    }
    // Returns when a signal or a quit request has ended the loop; both come through
    // QCoreApplication::quit() and give 0.
    const int rc = app.exec();
    // This is why signals end the loop and not the process: the microphone is unplugged on an
    // orderly path, with its objects still alive.
    mic.unplug();
    return rc;
}
