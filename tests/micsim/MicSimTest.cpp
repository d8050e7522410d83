/*
 * Drives a simulated microphone over its pseudo-terminal and checks what a program at the other
 * end would see: the files that announce it in the bus folder, its exact replies, its faults and
 * its text control commands. The fixture supplies a temporary bus folder, a configuration with
 * short delays and a serial client. A typical test starts a microphone, connects the client,
 * switches a fault on with execute() and then compares the bytes that come back. Waiting is done
 * by running the event loop, not by sleeping, so timers and port notifications keep being served
 * meanwhile.
 */
#include "ControlChannel.h"
#include "MicSimTestSupport.h"
#include "SimulatedMicrophone.h"
#include "Slip.h"
#include "TftpPackets.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Reads a device file into a key and value map. A file that can't be opened gives an empty map, so
// the callers' comparisons fail on empty values instead of stopping here. If a key occurs twice,
// the later line wins.
QMap<QString, QString> readDeviceFile(const QString& path) {
    QMap<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return keys;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The split is at the first '=', so a value may itself contain that sign. A line without
        // one has eq == -1 and ends up with the whole line as both key and value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

// Holds what has to outlive a test body. Microphones are locals of the tests, so they are gone
// before the client and the bus folder are destroyed.
class MicSimTest : public ::testing::Test {
protected:
    // Base configuration with delays of 20 to 200 ms, so that a test runs fast. Some tests rely on
    // these numbers: the call-for-help test expects two repeats 100 ms apart. Tests change their
    // copy before passing it to startMic().
    SimulatedMicrophone::Config config() const {
        SimulatedMicrophone::Config c;
        c.busFolder = bus.path();
        c.loaderDelayMs = 30;
        c.rebootDelayMs = 30;
        c.flashDelayMs = 20;
        c.callForHelpRepeatMs = 100;
        c.callForHelpRepeats = 2;
        c.tftp.timeoutMs = 200;
        c.tftp.retries = 2;
        return c;
    }
    // Uses EXPECT because a gtest ASSERT can't be used in a function that returns a value. After a
    // failed start the test therefore goes on with an unplugged microphone.
    std::unique_ptr<SimulatedMicrophone> startMic(SimulatedMicrophone::Config c) {
        auto mic = std::make_unique<SimulatedMicrophone>(std::move(c));
        QString error;
        EXPECT_TRUE(mic->start(&error)) << error.toStdString();
        return mic;
    }
    // Opens a new client on the microphone's device path and returns once the microphone has
    // noticed it. The reference points into the client member, so it dangles after client.reset()
    // or another connect().
    SerialClient& connect(SimulatedMicrophone& mic) {
        client = std::make_unique<SerialClient>();
        EXPECT_TRUE(client->open(mic.devicePath())) << client->port.errorString().toStdString();
        EXPECT_TRUE(waitFor([&] { return mic.peerPresent(); }));
        return *client;
    }

    // Declared before the client so that it is destroyed after it: members go in reverse order,
    // and the folder is removed last.
    QTemporaryDir bus;
    std::unique_ptr<SerialClient> client;
};

// ---- the bus

TEST_F(MicSimTest, PlugPublishesTheDeviceFileAndUnplugRemovesIt) {
    auto c = config();
    c.serialNumber = QStringLiteral("HM0012345");
    auto mic = startMic(c);
    ASSERT_TRUE(mic->isPlugged());
    const QString file = QDir(bus.path()).filePath(QStringLiteral("COM1.dev"));
    EXPECT_EQ(mic->busFilePath(), file);
    const auto keys = readDeviceFile(file);
    // The identity is built from vendor, product and serial number. In the C++ literal each
    // doubled backslash stands for one in the file.
    EXPECT_EQ(keys.value(QStringLiteral("PNPDeviceID")), QStringLiteral("USB\\VID_23DC&PID_5081\\HM0012345"));
    EXPECT_EQ(keys.value(QStringLiteral("Name")), QStringLiteral("Harlune Microphone (COM1)"));
    EXPECT_EQ(keys.value(QStringLiteral("DeviceID")), QStringLiteral("COM1"));
    EXPECT_EQ(keys.value(QStringLiteral("DevicePath")), mic->devicePath());
    EXPECT_TRUE(QFile::exists(mic->devicePath()));
    // Only the device file, its claim and hidden files are on the bus: no half-written leftovers.
    EXPECT_EQ(QDir(bus.path()).entryList(QDir::Files), (QStringList{QStringLiteral("COM1.claim"), file.section(QLatin1Char('/'), -1)}));

    QSignalSpy unplugged(mic.get(), &SimulatedMicrophone::unplugged);
    mic->unplug();
    // No event loop runs between unplug() and this check, so the signal has to be emitted before
    // unplug() returns.
    EXPECT_EQ(unplugged.size(), 1);
    EXPECT_FALSE(QFile::exists(file));
    // The claim has to go together with the device file, otherwise the port number would stay
    // taken.
    EXPECT_TRUE(QDir(bus.path()).entryList(QDir::Files).isEmpty());

    ASSERT_TRUE(mic->plug());
    EXPECT_TRUE(QFile::exists(file));
    mic.reset(); // ending the simulator unplugs
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(MicSimTest, PortNumbersAreUniqueAndStaleClaimsAreTakenOver) {
    // A claim whose process is gone (pid 0 never runs a user program), with the device file it left.
    QFile stale(QDir(bus.path()).filePath(QStringLiteral("COM1.claim")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // A claim file holds a process id in decimal and a line end. This number is far above the
    // largest id Linux hands out (4194304), so no running process can match it.
    stale.write("999999999\n");
    stale.close();
    QFile staleDev(QDir(bus.path()).filePath(QStringLiteral("COM1.dev")));
    ASSERT_TRUE(staleDev.open(QIODevice::WriteOnly));
    staleDev.close();

    auto c1 = config();
    c1.serialNumber = QStringLiteral("A1");
    auto c2 = config();
    c2.serialNumber = QStringLiteral("B2");
    auto first = startMic(c1);
    auto second = startMic(c2);
    // The first microphone gets COM1 although both leftover files are there. The second finds COM1
    // held by a live process and moves on to 2.
    EXPECT_EQ(first->portNumber(), 1);
    EXPECT_EQ(second->portNumber(), 2);
    EXPECT_NE(first->devicePath(), second->devicePath());

    auto c3 = config();
    c3.serialNumber = QStringLiteral("C3");
    c3.port = 2;
    // With strictPort a taken port is an error instead of a reason to try the next number. COM2
    // belongs to the second microphone here, so start() has to fail and name that port.
    c3.strictPort = true;
    // Built directly and not through startMic(), which would report the expected failure as a test
    // failure.
    SimulatedMicrophone third(c3);
    QString error;
    EXPECT_FALSE(third.start(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("COM2"))) << error.toStdString();
    EXPECT_FALSE(third.isPlugged());

    // A replug keeps its number.
    first->unplug();
    ASSERT_TRUE(first->plug());
    EXPECT_EQ(first->portNumber(), 1);
}

TEST_F(MicSimTest, ForeignAndCompositeIdentitiesArePublishedAsAsked) {
    auto c = config();
    c.serialNumber = QStringLiteral("S1");
    // The vendor is given as bare digits and the product with its PID_ prefix. Both forms have to
    // come out with exactly one prefix in the published identity.
    c.vendorId = QStringLiteral("9180");
    c.productId = QStringLiteral("PID_5088");
    c.interfaceSuffix = QStringLiteral("MI_00");
    // The {port} placeholder is replaced by the port's name, here COM1.
    c.displayName = QStringLiteral("Composite ({port})");
    auto mic = startMic(c);
    const auto keys = readDeviceFile(mic->busFilePath());
    EXPECT_EQ(keys.value(QStringLiteral("PNPDeviceID")), QStringLiteral("USB\\VID_9180&PID_5088&MI_00\\S1"));
    EXPECT_EQ(keys.value(QStringLiteral("Name")), QStringLiteral("Composite (COM1)"));
}

TEST_F(MicSimTest, ReplugAfterRemovesTheFileAndBringsItBack) {
    auto mic = startMic(config());
    const QString file = mic->busFilePath();
    // Created after the start, so the first plug isn't counted and the expected size is 1.
    QSignalSpy plugged(mic.get(), &SimulatedMicrophone::plugged);
    mic->replugAfter(50);
    EXPECT_FALSE(QFile::exists(file));
    // Waiting for the same path also shows that the microphone comes back under its old port
    // number.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(file); }));
    EXPECT_EQ(plugged.size(), 1);
}

// ---- the protocol, byte for byte

TEST_F(MicSimTest, AnswersEveryCommandWithTheExactReply) {
    auto c = config();
    c.name = QStringLiteral("Room 12");
    c.serialNumber = QStringLiteral("HM0012345");
    c.firmwareVersion = QStringLiteral("1.23");
    c.channel1 = 4;
    c.channel2 = 9;
    c.talkRange = 2;
    c.battery = 77;
    c.defaults.name = QStringLiteral("Factory");
    c.defaults.channel1 = 1;
    c.defaults.channel2 = 2;
    c.defaults.talkRange = 5;
    auto mic = startMic(c);
    SerialClient& port = connect(*mic);

    // One command with its expected answer. The lines field is the number of line ends to wait
    // for; if it is too small the read can stop before the whole answer is in.
    struct Exchange {
        QByteArray command;
        QByteArray reply;
        int lines;
    };
    // The rows build on each other and must stay in this order: each summary shows the values set
    // by the rows above it. RENAME echoes the name as typed, while summary quotes a name with
    // commas or quotes as CSV does, so Desk, "A" becomes "Desk, ""A""". SetDefaults leaves serial
    // number, firmware version and battery alone, which is why 77 is still there at the end.
    const Exchange exchanges[] = {
        {"summary\r", "summary=Room 12,HM0012345,1.23,4,9,2,77\r\n", 1},
        {"RENAME Desk, \"A\"\r", "Name=Desk, \"A\"\r\n", 1},
        {"summary\r", "summary=\"Desk, \"\"A\"\"\",HM0012345,1.23,4,9,2,77\r\n", 1},
        {"RENAME Lab\r", "Name=Lab\r\n", 1},
        {"coverage=0\r", "Coverage = 0\r\n", 1},
        {"coverage=5\r", "Coverage = 5\r\n", 1},
        {"channel1=12\rchannel2=3\r", "Channel1 = 12\r\nChannel2 = 3\r\n", 2},
        {"summary\r", "summary=Lab,HM0012345,1.23,12,3,5,77\r\n", 1},
        {"SetDefaults\r", "SetDefaults\r\n", 1},
        {"summary\r", "summary=Factory,HM0012345,1.23,1,2,5,77\r\n", 1},
    };
    for (const auto& e : exchanges) {
        SCOPED_TRACE(e.command.constData());
        EXPECT_EQ(port.ask(e.command, e.lines), e.reply);
    }
    // Unknown commands and values that are no number get no answer; the next command still does.
    EXPECT_EQ(port.ask("hello\rcoverage=abc\rsummary\r"), "summary=Factory,HM0012345,1.23,1,2,5,77\r\n");
}

TEST_F(MicSimTest, ReplyLineEndIsConfigurable) {
    const std::pair<QByteArray, QByteArray> ends[] = {{"\r\n", "crlf"}, {"\r", "cr"}, {"\n", "lf"}};
    for (const auto& [end, label] : ends) {
        SCOPED_TRACE(label.constData());
        auto c = config();
        // The label doubles as the serial number, so each round runs a microphone with its own
        // identity.
        c.serialNumber = QString::fromLatin1(label);
        c.lineEnd = end;
        auto mic = startMic(c);
        SerialClient& port = connect(*mic);
        // The line end has to be passed on to ask(): its default waits for CR LF, which never
        // comes from the other two variants, and the read would run into its time limit.
        EXPECT_EQ(port.ask("coverage=4\r", 1, end), "Coverage = 4" + end);
        client.reset();
    }
}

TEST_F(MicSimTest, StatePersistsAcrossRestart) {
    auto c = config();
    c.serialNumber = QStringLiteral("P1");
    {
        auto mic = startMic(c);
        SerialClient& port = connect(*mic);
        EXPECT_EQ(port.ask("RENAME Kept\r"), "Name=Kept\r\n");
        EXPECT_EQ(port.ask("channel1=7\rchannel2=8\r", 2), "Channel1 = 7\r\nChannel2 = 8\r\n");
        EXPECT_EQ(port.ask("coverage=1\r"), "Coverage = 1\r\n");
        // The battery can't be set over the serial port in these tests, so it is changed by a
        // control command. It has to survive the restart like the rest.
        ASSERT_TRUE(mic->execute(QStringLiteral("battery 12")));
        client.reset();
    }
    auto mic = startMic(c);
    // Checked before a client connects: the stored values are already loaded by start().
    EXPECT_EQ(mic->values().name, QStringLiteral("Kept"));
    SerialClient& port = connect(*mic);
    EXPECT_EQ(port.ask("summary\r"), "summary=Kept,P1,1.20,7,8,1,12\r\n");

    // Values given explicitly replace the stored ones.
    client.reset();
    // The old microphone must be gone first. The assignment below creates the new one before it
    // would destroy the old, and two with the same serial number would be on the bus at once.
    mic.reset();
    c.name = QStringLiteral("Given");
    mic = startMic(c);
    EXPECT_EQ(mic->values().name, QStringLiteral("Given"));
    // The override works value by value: only the name was given, so the channel still comes from
    // the stored state.
    EXPECT_EQ(mic->values().channel1, 7);
}

// ---- faults

TEST_F(MicSimTest, SilentMicrophoneNeverAnswers) {
    auto mic = startMic(config());
    SerialClient& port = connect(*mic);
    ASSERT_TRUE(mic->execute(QStringLiteral("silent on")));
    ASSERT_TRUE(port.send("summary\rRENAME X\r"));
    EXPECT_TRUE(port.readFor(300).isEmpty());
    // Silence means more than a missing answer: the rename must not have been carried out either.
    EXPECT_NE(mic->values().name, QStringLiteral("X"));
    ASSERT_TRUE(mic->execute(QStringLiteral("silent off")));
    EXPECT_TRUE(port.ask("summary\r").startsWith("summary="));
}

TEST_F(MicSimTest, DelayedRepliesArriveLate) {
    auto mic = startMic(config());
    SerialClient& port = connect(*mic);
    ASSERT_TRUE(mic->execute(QStringLiteral("delay 300")));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(port.ask("coverage=2\r"), "Coverage = 2\r\n");
    // Leaves 10 ms of tolerance for timers that fire a little early.
    EXPECT_GE(t.elapsed(), 290);
}

TEST_F(MicSimTest, ChunkedRepliesComeInPiecesWithGaps) {
    auto mic = startMic(config());
    SerialClient& port = connect(*mic);
    // The arguments are a list of chunk sizes and the gap in milliseconds. When the list runs out,
    // its last size is used again.
    ASSERT_TRUE(mic->execute(QStringLiteral("chunks 2,3 60")));
    // "Coverage = 2\r\n" is 14 bytes: chunks of 2, 3, 3, 3, 3; the first arrives alone.
    ASSERT_TRUE(port.send("coverage=2\r"));
    QElapsedTimer t;
    t.start();
    // Returns as soon as one byte is in. Getting exactly "Co" shows that the first chunk of two
    // came alone, as the next is 60 ms away.
    const QByteArray first = port.readBytes(1);
    EXPECT_EQ(first, "Co");
    const QByteArray rest = port.readBytes(12);
    EXPECT_EQ(first + rest, "Coverage = 2\r\n");
    // Five chunks have four gaps between them, 4 * 60 = 240 ms, less 20 ms of tolerance.
    EXPECT_GE(t.elapsed(), 4 * 60 - 20);
    EXPECT_FALSE(mic->execute(QStringLiteral("chunks 0")));
    ASSERT_TRUE(mic->execute(QStringLiteral("chunks off")));
    EXPECT_EQ(port.ask("coverage=3\r"), "Coverage = 3\r\n");
}

TEST_F(MicSimTest, NoiseReplacesRepliesAndFloodSendsUnasked) {
    auto mic = startMic(config());
    SerialClient& port = connect(*mic);
    ASSERT_TRUE(mic->execute(QStringLiteral("noise on")));
    ASSERT_TRUE(port.send("coverage=2\r"));
    // The noise is as long as the reply it replaces, 14 bytes, so a reader that merely counts
    // bytes can't tell them apart.
    const QByteArray noise = port.readBytes(14);
    EXPECT_EQ(noise.size(), 14);
    EXPECT_NE(noise, "Coverage = 2\r\n");
    ASSERT_TRUE(mic->execute(QStringLiteral("noise off")));

    ASSERT_TRUE(mic->execute(QStringLiteral("flood on")));
    // Nothing was sent before this read, so the 65536 bytes come from the flood alone.
    EXPECT_GE(port.readBytes(64 * 1024, 5000).size(), 64 * 1024);
    ASSERT_TRUE(mic->execute(QStringLiteral("flood off")));
}

TEST_F(MicSimTest, BatteryChangeShowsInTheSummary) {
    auto mic = startMic(config());
    SerialClient& port = connect(*mic);
    ASSERT_TRUE(mic->execute(QStringLiteral("battery 5")));
    // Battery is the last field. The comma in the pattern keeps values such as 15 or 85 from
    // passing.
    EXPECT_TRUE(port.ask("summary\r").endsWith(",5\r\n"));
}

TEST_F(MicSimTest, MicrophoneThatNeedsAnUpdateCallsForHelpAndRepeats) {
    auto c = config();
    c.needsUpdate = true;
    auto mic = startMic(c);
    EXPECT_EQ(mic->mode(), SimulatedMicrophone::Mode::NeedsUpdate);
    SerialClient& port = connect(*mic);
    // The request has 46 bytes and is closed by 0xC0, the SLIP end-of-frame byte, which makes 47.
    const QByteArray help = Tftp::callForHelp() + '\xC0';
    ASSERT_EQ(help.size(), 47);
    ASSERT_TRUE(port.send("summary\r"));
    // The request, then the repeats of a TFTP client waiting for an answer (two in this setup).
    const QByteArray got = port.readBytes(3 * help.size());
    EXPECT_EQ(got, help + help + help);
    // Longer than two repeat intervals of 100 ms, so a repeat too many would show up here.
    EXPECT_TRUE(port.readFor(250).isEmpty());
    // Turned off at run time, it answers normally again and remembers it.
    ASSERT_TRUE(mic->execute(QStringLiteral("needs-update off")));
    EXPECT_TRUE(port.ask("summary\r").startsWith("summary="));
    EXPECT_FALSE(mic->values().needsUpdate);
}

TEST_F(MicSimTest, PacingLimitsTheLineRate) {
    auto mic = startMic(config());
    SerialClient& port = connect(*mic);
    ASSERT_TRUE(mic->execute(QStringLiteral("pace 200")));
    // The long name stretches the reply, so that the time on the line clearly exceeds timer
    // tolerance.
    ASSERT_TRUE(mic->execute(QStringLiteral("set name ") + QString(60, QLatin1Char('n'))));
    QElapsedTimer t;
    t.start();
    // About 10 bytes out and 100 back at 200 bytes per second take about half a second.
    const QByteArray reply = port.ask("summary\r");
    EXPECT_TRUE(reply.startsWith("summary=nnnn"));
    // The 8 is the length of the command "summary" with its CR, since pacing counts both
    // directions. A reply of 92 bytes would need (92 + 8) * 1000 / 200 = 500 ms, and 60 ms are
    // allowed as tolerance.
    EXPECT_GE(t.elapsed(), (reply.size() + 8) * 1000 / 200 - 60);
    ASSERT_TRUE(mic->execute(QStringLiteral("pace off")));
    t.restart();
    EXPECT_EQ(port.ask("summary\r"), reply);
    // The reply has at least 68 bytes, so with pacing it would take 380 ms or more. Staying under
    // 300 ms shows that the limit is off.
    EXPECT_LT(t.elapsed(), 300);
}

TEST_F(MicSimTest, UnplugClosesTheProgramsPort) {
    auto mic = startMic(config());
    SerialClient& port = connect(*mic);
    bool failed = false;
    QObject::connect(&port.port, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::NoError)
            failed = true;
    });
    mic->unplug();
    EXPECT_TRUE(waitFor([&] { return failed; })) << port.port.error();
}

// ---- the control language and channel

TEST_F(MicSimTest, ControlLanguageRejectsWhatItDoesNotKnow) {
    auto mic = startMic(config());
    // Covers an unknown command, missing arguments, text in place of numbers, a negative delay and
    // unknown keys. Each has to be refused with a message.
    const char* bad[] = {"fly",
                         "delay x",
                         "delay -1",
                         "chunks",
                         "chunks 1,x",
                         "pace fast",
                         "battery",
                         "silent maybe",
                         "set colour red",
                         "set channel1 x",
                         "loader-delay soon",
                         "replug x",
                         "flash-result maybe"};
    for (const char* b : bad) {
        QString error;
        EXPECT_FALSE(mic->execute(QString::fromLatin1(b), &error)) << b;
        EXPECT_FALSE(error.isEmpty()) << b;
    }
    // Comments and empty lines count as success, so a script piped into the control channel may
    // contain them.
    const char* good[] = {"# comment",
                          "",
                          "delay 0",
                          "chunks 1,2,3 5",
                          "chunks off",
                          "pace 9600",
                          "pace off",
                          "loader-delay never",
                          "loader-delay manual",
                          "loader-delay 10",
                          "set talk-range 4",
                          "flash-result old",
                          "flash-result needs-update",
                          "flash-result takes"};
    for (const char* g : good)
        EXPECT_TRUE(mic->execute(QString::fromLatin1(g))) << g;
    EXPECT_EQ(mic->values().talkRange, 4);
    EXPECT_NE(SimulatedMicrophone::controlHelp().indexOf(QStringLiteral("needs-update")), -1);
}

TEST_F(MicSimTest, ControlChannelTakesCommandsFromAFifo) {
    auto mic = startMic(config());
    ControlChannel channel;
    const QString fifo = QDir(bus.path()).filePath(QStringLiteral("ctl"));
    QString error;
    ASSERT_TRUE(channel.open(fifo, &error)) << error.toStdString();
    // The microphone is the context object, so the connection ends with it and the lambda can't
    // run on a destroyed one.
    QObject::connect(&channel, &ControlChannel::commandReceived, mic.get(), [&](const QString& line) { mic->execute(line); });
    QSignalSpy quit(mic.get(), &SimulatedMicrophone::quitRequested);

    // A shell's `echo battery 33 > fifo`: open, write, close; then a second writer.
    for (const QByteArray& text : {QByteArray("battery 33\nunpl"), QByteArray("ug\n")}) {
        // Opening a FIFO for writing blocks until someone has it open for reading. The channel
        // must therefore be open already, as it lives in this same thread.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.constData(), static_cast<size_t>(text.size())), text.size());
        ::close(fd);
        // Gives the channel time to read the text and notice that the writer left before the next
        // one opens. The first text ends in "unpl", and that rest has to be kept until "ug"
        // arrives from the second writer to make one unplug command.
        pumpFor(20);
    }
    EXPECT_TRUE(waitFor([&] { return !mic->isPlugged(); }));
    EXPECT_EQ(mic->values().battery, 33);

    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "quit\n", 5), 5);
    ::close(fd);
    // The command only emits a signal; ending the process is left to whoever listens.
    EXPECT_TRUE(waitFor([&] { return quit.size() == 1; }));

    channel.close();
    EXPECT_FALSE(QFile::exists(fifo));
    // A regular file in the way is never taken over.
    QFile plain(fifo);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(channel.open(fifo, &error));
    EXPECT_TRUE(QFile::exists(fifo));
}

} // namespace
