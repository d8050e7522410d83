/*
 * Checks the two sources of serial ports: one reads device files from a bus folder, the other asks
 * udev about USB modems. The bus tests write small key=value files into a temporary folder and
 * compare what the source lists, resolves to a device path, or reports as changed. The udev tests
 * pin down the pure conversions with fixed input; where they touch the real machine, they check
 * only what holds whatever is plugged in, and two of them skip if the system lacks what they need.
 * Both sources must be opened before their changes are watched, and reading changes must not wait.
 */
#include "UdevPortSource.h"
#include "VirtualBusPortSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <iterator>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The ASSERT returns from this helper only, so a file that cannot be opened marks the test failed
// but lets it run on. The file is closed when f goes out of scope, so the text is on disk by the
// time the caller asks the source about it.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

// Two complete files stand among three that must be ignored. The results are read by index, so the
// source has to return COM7 before COM8.
TEST(VirtualBusPortSource, ListsCompleteDeviceFilesOnly) {
    QTemporaryDir bus;
    TVirtualBusPortSource source(bus.path());
    QString reason;
    ASSERT_TRUE(source.open(reason));
    // The unknown key Colour must neither spoil the entry nor show up in it.
    writeFile(bus.filePath(QStringLiteral("COM7.dev")),
              "PNPDeviceID=USB\\VID_23DC&PID_5081\\HM0012345\nName=Harlune Microphone (COM7)\n"
              "DeviceID=COM7\nDevicePath=/dev/pts/5\nColour=blue\n");
    // CR LF ends and a value holding '=' are read as written.
    writeFile(bus.filePath(QStringLiteral("COM8.dev")),
              "PNPDeviceID=USB\\VID_9180&PID_5088\\A=B\r\nName=Second\r\nDeviceID=COM8\r\nDevicePath=/dev/pts/6\r\n");
    // A file lacking one key is dropped whole: COM9 is missing from the list, and devicePath(9) is
    // empty too.
    writeFile(bus.filePath(QStringLiteral("COM9.dev")), "PNPDeviceID=x\nName=y\nDeviceID=COM9\n"); // no path
    // The content is complete, so the name alone has to keep this file out.
    writeFile(bus.filePath(QStringLiteral(".COM10.dev.tmp")),
              "PNPDeviceID=x\nName=y\nDeviceID=COM10\nDevicePath=/dev/null\n"); // being written
    writeFile(bus.filePath(QStringLiteral("COM11.claim")), "123\n");

    const auto ports = source.listPorts();
    // Stops the test here if the count is wrong, because the lines below index the vector.
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].pnpDeviceId, QStringLiteral("USB\\VID_23DC&PID_5081\\HM0012345"));
    EXPECT_EQ(ports[0].name, QStringLiteral("Harlune Microphone (COM7)"));
    EXPECT_EQ(ports[0].deviceId, QStringLiteral("COM7"));
    // Only the first '=' separates key from value, so the id keeps its "A=B" ending, and the CR of
    // the line end is gone.
    EXPECT_EQ(ports[1].pnpDeviceId, QStringLiteral("USB\\VID_9180&PID_5088\\A=B"));
    EXPECT_EQ(ports[1].name, QStringLiteral("Second"));

    EXPECT_EQ(source.devicePath(7), QStringLiteral("/dev/pts/5"));
    EXPECT_EQ(source.devicePath(8), QStringLiteral("/dev/pts/6"));
    EXPECT_EQ(source.devicePath(9), QString());
    EXPECT_EQ(source.devicePath(10), QString());
}

// The port number comes from the DeviceID line and not from the file name: odd.dev provides port
// 4, and COM3.dev provides port 5. The lookup reads the folder without open() having been called.
TEST(VirtualBusPortSource, DevicePathFollowsTheDeviceIdInsideTheFile) {
    QTemporaryDir bus;
    TVirtualBusPortSource source(bus.path());
    writeFile(bus.filePath(QStringLiteral("odd.dev")), "PNPDeviceID=x\nName=y\nDeviceID=COM4\nDevicePath=/dev/pts/9\n");
    writeFile(bus.filePath(QStringLiteral("COM3.dev")), "PNPDeviceID=x\nName=y\nDeviceID=COM5\nDevicePath=/dev/pts/8\n");
    EXPECT_EQ(source.devicePath(4), QStringLiteral("/dev/pts/9"));
    // COM3.dev exists, but no file declares DeviceID=COM3, so port 3 has no path.
    EXPECT_EQ(source.devicePath(3), QString());
    EXPECT_EQ(source.devicePath(5), QStringLiteral("/dev/pts/8"));
}

// The test-only OpenError key: the three refusals the program retries, nothing else.
TEST(VirtualBusPortSource, OpenErrorKeyNamesTheSimulatedRefusal) {
    QTemporaryDir bus;
    TVirtualBusPortSource source(bus.path());
    struct Case {
        const char* line;
        int expected;
    };
    // Zero means that no refusal is simulated. The match is exact and case-sensitive, so "eacces"
    // gives 0, as do ENOENT, an empty value and an absent line. The CR after EAGAIN must be
    // stripped before the comparison.
    const Case cases[] = {{"OpenError=EACCES\n", EACCES},
                          {"OpenError=EBUSY\n", EBUSY},
                          {"OpenError=EAGAIN\r\n", EAGAIN},
                          {"OpenError=eacces\n", 0},
                          {"OpenError=ENOENT\n", 0},
                          {"OpenError=\n", 0},
                          {"", 0}};
    int port = 1;
    for (const Case& c : cases) {
        // Each case gets its own port, COM1 to COM7, so the files pile up and the count after the
        // loop covers all of them.
        const QByteArray id = "COM" + QByteArray::number(port);
        // The tested line sits before DevicePath, so a value that upset the parsing would also
        // lose the path checked below.
        writeFile(bus.filePath(QString::fromLatin1(id + ".dev")),
                  "PNPDeviceID=USB\\VID_23DC&PID_5081\\S\nName=y\nDeviceID=" + id + "\n" + c.line +
                      "DevicePath=/dev/pts/9\n");
        EXPECT_EQ(source.simulatedOpenError(port), c.expected) << c.line;
        EXPECT_EQ(source.devicePath(port), QStringLiteral("/dev/pts/9")) << c.line;
        ++port;
    }
    // All seven ports are still listed: neither a simulated refusal nor an unknown value hides a
    // port.
    EXPECT_EQ(source.listPorts().size(), std::size(cases));
    EXPECT_EQ(source.simulatedOpenError(99), 0) << "no such port";
}

// A lost folder has to differ from an empty one: the empty folder gives an empty list, while the
// removed one throws. The monitor relies on that exception to log the failed pass and report its
// ports as removed.
TEST(VirtualBusPortSource, MissingFolderCannotBeReachedAndAVanishedOneThrows) {
    QTemporaryDir parent;
    const QString path = parent.filePath(QStringLiteral("bus"));
    TVirtualBusPortSource missing(path);
    QString reason;
    EXPECT_FALSE(missing.open(reason));
    EXPECT_TRUE(reason.contains(path));

    ASSERT_TRUE(QDir().mkpath(path));
    TVirtualBusPortSource source(path);
    ASSERT_TRUE(source.open(reason));
    EXPECT_TRUE(source.listPorts().empty());
    ASSERT_TRUE(QDir(path).removeRecursively());
    EXPECT_THROW(source.listPorts(), std::runtime_error);
}

// Sample firmware may go to simulated microphones only, so only the virtual bus may say it is simulated,
// whichever way the source is chosen.
TEST(PortSource, OnlyTheVirtualBusIsSimulated) {
    QTemporaryDir bus;
    EXPECT_TRUE(TVirtualBusPortSource(bus.path()).isSimulated());
    EXPECT_FALSE(TUdevPortSource().isSimulated());

    // The variable is process-wide, so its former value is kept and put back for the tests that
    // run later. The checks in between are EXPECTs, which do not leave the function, so the
    // restore is reached even when one fails.
    const QByteArray saved = qgetenv("PADMIST_VIRTUAL_BUS");
    qputenv("PADMIST_VIRTUAL_BUS", bus.path().toUtf8());
    EXPECT_TRUE(createPortSource()->isSimulated());
    // The two createPortSource() calls differ only in this variable, so it has to be read anew on
    // each call.
    qunsetenv("PADMIST_VIRTUAL_BUS");
    EXPECT_FALSE(createPortSource()->isSimulated());
    if (!saved.isEmpty())
        qputenv("PADMIST_VIRTUAL_BUS", saved);
}

// A port counts as a simulated microphone only when its device cannot be hardware: a bus file that
// names a real tty (or anything but a pseudo-terminal) does not make it one.
TEST(PortSource, OnlyAPseudoTerminalOfTheVirtualBusIsASimulatedPort) {
    QTemporaryDir bus;
    TVirtualBusPortSource source(bus.path());
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // The leader stays open until the checks are done, since the follower's node goes away with
    // it.
    const int leader = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(leader, 0);
    ASSERT_EQ(::grantpt(leader), 0);
    ASSERT_EQ(::unlockpt(leader), 0);
    // ptsname returns a static buffer that a later call may overwrite; the QByteArray takes a
    // copy.
    const QByteArray follower = ::ptsname(leader);
    const QString regular = bus.filePath(QStringLiteral("not-a-device"));
    writeFile(regular, "x");
    // Only the first path is a pseudo-terminal's own node. The others are a character device that
    // is no terminal, the alias for the controlling terminal, a regular file and a path that does
    // not exist.
    const struct {
        int port;
        QByteArray path;
        bool simulated;
    } cases[] = {{1, follower, true}, {2, "/dev/null", false}, {3, "/dev/tty", false}, {4, regular.toUtf8(), false},
                 {5, "/dev/does-not-exist", false}};
    for (const auto& c : cases)
        writeFile(bus.filePath(QStringLiteral("COM%1.dev").arg(c.port)),
                  "PNPDeviceID=USB\\VID_23DC&PID_5081\\HM1\nName=x\nDeviceID=COM" + QByteArray::number(c.port) +
                      "\nDevicePath=" + c.path + "\n");
    for (const auto& c : cases)
        EXPECT_EQ(source.isSimulatedPort(c.port), c.simulated) << c.path.constData();
    EXPECT_FALSE(source.isSimulatedPort(9)) << "a port the bus does not know";
    EXPECT_FALSE(TUdevPortSource().isSimulatedPort(1));
    ::close(leader);
}

// COM numbers start at 1 and ACM numbers at 0, so ttyACM11 becomes 12 and devicePath(12) leads
// back to ttyACM11. Port 0 would need a negative index and gets an empty path. A name with another
// prefix, or with no digits, gives no number.
TEST(UdevPortSource, AcmTtysMapToComNumbersOneHigher) {
    EXPECT_EQ(TUdevPortSource::portNumberForTty(QStringLiteral("ttyACM0")), 1);
    EXPECT_EQ(TUdevPortSource::portNumberForTty(QStringLiteral("ttyACM11")), 12);
    EXPECT_FALSE(TUdevPortSource::portNumberForTty(QStringLiteral("ttyUSB0")));
    EXPECT_FALSE(TUdevPortSource::portNumberForTty(QStringLiteral("ttyACM")));
    EXPECT_FALSE(TUdevPortSource::portNumberForTty(QStringLiteral("ttyS0")));
    TUdevPortSource source;
    EXPECT_EQ(source.devicePath(1), QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(source.devicePath(12), QStringLiteral("/dev/ttyACM11"));
    EXPECT_EQ(source.devicePath(0), QString());
}

TEST(UdevPortSource, PlugAndPlayIdSpelledAsWindowsDoes) {
    struct Case {
        const char* what;
        TUdevPortSource::TUsbIdentity id;
        const char* expected;
    };
    // Vendor and product are given in lower case while the expected ids are in upper case. The
    // fallback instance is set in every case, so it may appear only where the serial is empty.
    auto identity = [](const char* cls, const char* sub, const char* proto, int interfaces, int iface,
                       const char* serial) {
        TUdevPortSource::TUsbIdentity id;
        id.vendorHex = QStringLiteral("23dc");
        id.productHex = QStringLiteral("5081");
        id.deviceClass = QString::fromLatin1(cls);
        id.deviceSubClass = QString::fromLatin1(sub);
        id.deviceProtocol = QString::fromLatin1(proto);
        id.numInterfaces = interfaces;
        id.interfaceNumber = iface;
        id.serial = QString::fromLatin1(serial);
        id.fallbackInstance = QStringLiteral("0&1&4");
        return id;
    };
    // The &MI_ part appears for class 00 with several interfaces and for ef/02/01, written as two
    // upper-case hex digits: interface 10 becomes 0A. Class 02 gets none even with two interfaces.
    // This matters because the monitor ignores ids that carry &MI_. In a serial, backslash and
    // space each become an underscore, as a backslash separates the parts of the id.
    const Case cases[] = {
        {"CDC device bound whole", identity("02", "00", "00", 2, 0, "HM0012345"), "USB\\VID_23DC&PID_5081\\HM0012345"},
        {"class 0 composite", identity("00", "00", "00", 3, 2, "HM1"), "USB\\VID_23DC&PID_5081&MI_02\\HM1"},
        {"interface association", identity("ef", "02", "01", 4, 10, "HM1"), "USB\\VID_23DC&PID_5081&MI_0A\\HM1"},
        {"single interface", identity("00", "00", "00", 1, 0, "HM1"), "USB\\VID_23DC&PID_5081\\HM1"},
        {"no serial", identity("02", "00", "00", 2, 0, ""), "USB\\VID_23DC&PID_5081\\0&1&4"},
        {"backslash in serial", identity("02", "00", "00", 2, 0, "a\\b c"), "USB\\VID_23DC&PID_5081\\a_b_c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TUdevPortSource::pnpDeviceId(c.id), QString::fromLatin1(c.expected)) << c.what;
}

// Passes with no modem attached as well, since the loop then has nothing to check.
TEST(UdevPortSource, ListsWithoutFailingOnThisMachine) {
    TUdevPortSource source;
    QString reason;
    ASSERT_TRUE(source.open(reason)) << reason.toStdString();
    // Whatever USB modems this machine has, each one is reported in the monitor's spelling.
    for (const auto& port : source.listPorts()) {
        EXPECT_TRUE(port.pnpDeviceId.startsWith(QStringLiteral("USB\\VID_")));
        EXPECT_TRUE(port.deviceId.startsWith(QStringLiteral("COM")));
    }
}

// A pass looks at the initialised ttyACM nodes only, not at every tty of the system.
TEST(UdevPortSource, PassesListOnlyAcmNodes) {
    TUdevPortSource source;
    QString reason;
    ASSERT_TRUE(source.open(reason)) << reason.toStdString();
    const QStringList others = QDir(QStringLiteral("/sys/class/tty"))
                                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                   .filter(QRegularExpression(QStringLiteral("^(?!ttyACM)")));
    // With no other tty present, the check below could not show that anything was filtered out.
    if (others.isEmpty())
        GTEST_SKIP() << "this machine has no tty but ACM ones";
    // Without udev's database no node counts as initialised, and nothing is listed at all.
    if (!QFileInfo::exists(QStringLiteral("/run/udev/data")))
        GTEST_SKIP() << "udev does not run here";
    for (const QString& syspath : source.candidateTtys())
        EXPECT_TRUE(syspath.section(u'/', -1).startsWith(QStringLiteral("ttyACM"))) << syspath.toStdString();
}

// The bus folder's watch reports device files coming, being rewritten and going, and nothing for the
// temporary files they are written through or for other files; reading it never blocks.
TEST(VirtualBusPortSource, ChangeWatchSeesDeviceFilesOnly) {
    QTemporaryDir dir;
    TVirtualBusPortSource source(dir.path());
    QString reason;
    ASSERT_TRUE(source.open(reason));
    // The watch has to be in place before the first file is touched. A negative result means it
    // could not be set up.
    ASSERT_GE(source.watchChanges(), 0);
    EXPECT_FALSE(source.takeChanges()); // nothing yet, and no wait for it
    const QByteArray device =
        "PNPDeviceID=USB\\VID_23DC&PID_5081\\S\nName=n\nDeviceID=COM4\nDevicePath=/dev/null\n";
    // The order of the cases matters: the second renames the file the first one wrote, and the
    // last removes the file that rename put in place.
    const struct {
        const char* what;
        std::function<void()> change;
        bool counts;
    } cases[] = {
        {"temporary file", [&] { writeFile(dir.filePath(QStringLiteral(".COM4.dev.tmp")), device); }, false},
        {"renamed into place",
         [&] {
             QFile::rename(dir.filePath(QStringLiteral(".COM4.dev.tmp")),
                           dir.filePath(QStringLiteral("COM4.dev")));
         },
         true},
        {"other file", [&] { writeFile(dir.filePath(QStringLiteral("notes.txt")), "x"); }, false},
        {"written in place", [&] { writeFile(dir.filePath(QStringLiteral("COM5.dev")), device); }, true},
        {"removed", [&] { QFile::remove(dir.filePath(QStringLiteral("COM4.dev"))); }, true},
    };
    for (const auto& c : cases) {
        c.change();
        // No event loop runs between the change and this read, so the change must be readable as
        // soon as the file operation returns.
        EXPECT_EQ(source.takeChanges(), c.counts) << c.what;
        // One read takes everything pending, however many events the single change caused.
        EXPECT_FALSE(source.takeChanges()) << c.what << ": read once";
    }
    source.stopWatching();
    EXPECT_FALSE(source.takeChanges());
}

// Where udev's netlink socket can be had, reading it when nothing came returns at once: the monitor
// reads it after every wake-up, and a blocking read would stall its passes.
TEST(UdevPortSource, ChangeWatchNeverBlocks) {
    TUdevPortSource source;
    QString reason;
    ASSERT_TRUE(source.open(reason)) << reason.toStdString();
    // A negative descriptor means there is no socket to read, so there is nothing to test.
    if (source.watchChanges() < 0)
        GTEST_SKIP() << "no udev netlink socket here";
    for (int i = 0; i < 3; ++i)
        source.takeChanges(); // whatever tty events happen meanwhile; the test hangs if this blocks
    source.stopWatching();
    EXPECT_FALSE(source.takeChanges());
}
