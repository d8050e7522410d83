// The simulator serving an existing tty, as it serves a USB gadget's /dev/ttyGSn in the kernel rig:
// here the tty is the slave of a pseudo-terminal pair made by the test, whose master plays the host's
// port, and the gadget folder is a plain folder whose UDC file records the binds.

#include "GadgetPort.h"
#include "MicSimTestSupport.h"
#include "SimulatedMicrophone.h"
#include "Slip.h"
#include "TftpPackets.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

// The host's end: the master of a pseudo-terminal pair, raw, read without blocking.
class HostEnd {
public:
    // Any failing step returns with ttyPath still empty, which is how SetUp learns that there is
    // no terminal.
    HostEnd() {
        // O_NONBLOCK lets the read loop in readUntil end when nothing is waiting. O_NOCTTY keeps
        // the terminal from becoming the controlling one of the test process.
        fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char name[128] = {};
        if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0)
            return;
        // Raw mode turns off echo, line buffering and the translation of carriage returns. Without
        // it the test could read back its own commands, and "\r" could reach the simulator as
        // "\n".
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
        ttyPath = QString::fromLocal8Bit(name);
    }
    ~HostEnd() {
        if (fd >= 0)
            ::close(fd);
    }
    // The destructor closes fd, so a copy would close the same descriptor twice.
    HostEnd(const HostEnd&) = delete;
    HostEnd& operator=(const HostEnd&) = delete;

    // A short write counts as a failure; the rest is not sent again.
    bool send(const QByteArray& bytes) {
        return ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    }
    // Everything received until pred holds or the time is up.
    QByteArray readUntil(const std::function<bool(const QByteArray&)>& pred, int timeoutMs = 3000) {
        // Lives outside the lambda so that pred sees all the bytes gathered over the polls, not
        // just the latest piece. After a timeout the caller still gets what has arrived, so a pred
        // that stays false records the line for the whole time.
        QByteArray got;
        waitFor(
            [&] {
                char buf[512];
                ssize_t n;
                // Drains the terminal until read gives 0 or, with nothing waiting, -1.
                while ((n = ::read(fd, buf, sizeof buf)) > 0)
                    got.append(buf, n);
                return pred(got);
            },
            timeoutMs);
        return got;
    }
    // Looks at the end of the collected bytes and does not split them: two lines that arrive
    // together come back as one result.
    QByteArray readLine(int timeoutMs = 3000) {
        return readUntil([](const QByteArray& b) { return b.endsWith("\r\n"); }, timeoutMs);
    }

    int fd = -1;
    QString ttyPath;
};

// The marker keeps a file that cannot be opened apart from an empty one, which here means a gadget
// not bound yet.
QByteArray fileContent(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

class TtyModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(host.ttyPath.isEmpty()) << "no pseudo-terminal: " << std::strerror(errno);
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("gadget")));
        // Stands for the system's list of device controllers, where each folder name is a
        // controller.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("udc/dummy_udc.3")));
        QFile udc(udcFile());
        ASSERT_TRUE(udc.open(QIODevice::WriteOnly)); // configfs: an unbound gadget's UDC reads empty
    }
    SimulatedMicrophone::Config config() const {
        SimulatedMicrophone::Config c;
        c.ttyPath = host.ttyPath;
        c.gadgetFolder = dir.filePath(QStringLiteral("gadget"));
        c.udcName = QStringLiteral("dummy_udc.3");
        c.stateFile = dir.filePath(QStringLiteral("mic.state"));
        // Short times keep the tests quick; the loader test waits for this delay to pass.
        c.loaderDelayMs = 50;
        c.tftp.timeoutMs = 200;
        return c;
    }
    // Returns once the simulator has noticed the host's end, so a test can send at once. The
    // checks are EXPECT because ASSERT needs a function returning void.
    std::unique_ptr<SimulatedMicrophone> startMic(SimulatedMicrophone::Config c) {
        auto mic = std::make_unique<SimulatedMicrophone>(std::move(c));
        QString error;
        EXPECT_TRUE(mic->start(&error)) << error.toStdString();
        EXPECT_TRUE(waitFor([&] { return mic->peerPresent(); }));
        return mic;
    }
    QString udcFile() const { return dir.filePath(QStringLiteral("gadget/UDC")); }

    QTemporaryDir dir;
    HostEnd host;
};

TEST_F(TtyModeTest, PlugBindsTheGadgetServesTheTtyAndUnplugUnbinds) {
    auto mic = startMic(config());
    EXPECT_EQ(fileContent(udcFile()), "dummy_udc.3\n");
    EXPECT_TRUE(mic->isPlugged());
    QSignalSpy bytes(mic.get(), &SimulatedMicrophone::bytesReceived);
    ASSERT_TRUE(host.send("coverage=4\r"));
    EXPECT_EQ(host.readLine(), "Coverage = 4\r\n");
    ASSERT_FALSE(bytes.isEmpty());
    QByteArray received;
    // The command may arrive in several pieces with a signal for each, so they are joined before
    // the comparison.
    for (const auto& call : bytes)
        received += call.at(0).toByteArray();
    EXPECT_EQ(received, "coverage=4\r");

    mic->unplug();
    // In this plain folder the file keeps what was written last. The lone line feed therefore
    // proves that unbinding wrote to it, as SetUp left it empty.
    EXPECT_EQ(fileContent(udcFile()), "\n");
    EXPECT_FALSE(mic->isPlugged());
    // Unplugged, nothing answers on the tty.
    ASSERT_TRUE(host.send("coverage=5\r"));
    EXPECT_EQ(host.readUntil([](const QByteArray&) { return false; }, 300), "");
}

TEST_F(TtyModeTest, WithoutAControllerNameTheFirstListedIsBound) {
    const QString udcClass = dir.filePath(QStringLiteral("udc"));
    // Made after dummy_udc.3 from SetUp, yet expected to be chosen: the order of creation does not
    // decide.
    ASSERT_TRUE(QDir(udcClass).mkpath(QStringLiteral("dummy_udc.1")));
    GadgetPort gadget(dir.filePath(QStringLiteral("gadget")), {}, udcClass);
    EXPECT_EQ(gadget.udc(), QStringLiteral("dummy_udc.1"));
    ASSERT_TRUE(gadget.bind());
    EXPECT_EQ(fileContent(udcFile()), "dummy_udc.1\n");
    ASSERT_TRUE(gadget.unbind());
    EXPECT_EQ(fileContent(udcFile()), "\n");

    // The class folder does not exist, so there is no controller to pick and bind has to say so.
    GadgetPort none(dir.filePath(QStringLiteral("gadget")), {},
                    dir.filePath(QStringLiteral("no-controllers")));
    QString error;
    EXPECT_FALSE(none.bind(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("no USB device controller"))) << error.toStdString();
}

TEST_F(TtyModeTest, ATtyIsServedOnlyWithItsGadget) {
    auto c = config();
    // The tty path stays set, so the missing gadget folder is the sole reason for start to refuse.
    c.gadgetFolder.clear();
    SimulatedMicrophone mic(c);
    QString error;
    EXPECT_FALSE(mic.start(&error));
    EXPECT_FALSE(error.isEmpty());
}

// The fault switches act on the tty as they do on the pseudo-terminal of the bus.
TEST_F(TtyModeTest, FaultSwitchesWorkOnTheTty) {
    auto mic = startMic(config());
    ASSERT_TRUE(mic->execute(QStringLiteral("delay 300")));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(host.send("coverage=2\r"));
    EXPECT_EQ(host.readLine(), "Coverage = 2\r\n");
    // Allows 10 ms less than the delay, for timers that fire slightly early.
    EXPECT_GE(t.elapsed(), 290);
    ASSERT_TRUE(mic->execute(QStringLiteral("delay 0")));

    ASSERT_TRUE(mic->execute(QStringLiteral("chunks 2 50")));
    ASSERT_TRUE(host.send("coverage=3\r"));
    // Stops at the first bytes to arrive, which are one chunk of two. The next read must then find
    // the remaining 12 of the 14 bytes.
    EXPECT_EQ(host.readUntil([](const QByteArray& b) { return !b.isEmpty(); }), "Co");
    EXPECT_EQ(host.readLine(), "verage = 3\r\n");
    ASSERT_TRUE(mic->execute(QStringLiteral("chunks off")));

    ASSERT_TRUE(mic->execute(QStringLiteral("noise on")));
    ASSERT_TRUE(host.send("coverage=1\r"));
    // "Coverage = 1\r\n" has 14 bytes. Noise keeps the length and changes the content, so the wait
    // counts bytes instead of looking for a line end.
    const QByteArray noise = host.readUntil([](const QByteArray& b) { return b.size() >= 14; });
    EXPECT_EQ(noise.size(), 14);
    EXPECT_NE(noise, "Coverage = 1\r\n");
    ASSERT_TRUE(mic->execute(QStringLiteral("noise off")));

    // Comes last and stays on, as no answer is needed after it.
    ASSERT_TRUE(mic->execute(QStringLiteral("silent on")));
    ASSERT_TRUE(host.send("coverage=1\r"));
    EXPECT_EQ(host.readUntil([](const QByteArray&) { return false; }, 300), "");
}

// The load command unplugs the gadget; the loader binds it again and calls for help on the same tty.
TEST_F(TtyModeTest, LoaderUnbindsAndComesBackOnTheTty) {
    auto mic = startMic(config());
    // Connected after the start, so the first bind is not in the list. Each entry is the content
    // of the UDC file at the moment of the signal, which shows that the file is written before the
    // signal goes out.
    QStringList binds;
    QObject::connect(mic.get(), &SimulatedMicrophone::unplugged,
                     [&] { binds << QString::fromUtf8(fileContent(udcFile())); });
    QObject::connect(mic.get(), &SimulatedMicrophone::plugged,
                     [&] { binds << QString::fromUtf8(fileContent(udcFile())); });
    ASSERT_TRUE(host.send("uload 5081_T_AB_1_30.bin.uld\r"));
    // Both conditions are needed: the mode alone does not tell whether the gadget has been bound
    // again.
    ASSERT_TRUE(
        waitFor([&] { return mic->mode() == SimulatedMicrophone::Mode::Loader && mic->isPlugged(); }));
    EXPECT_EQ(binds, (QStringList{QStringLiteral("\n"), QStringLiteral("dummy_udc.3\n")}));
    const QByteArray call = host.readUntil([](const QByteArray& b) { return b.contains(char(Slip::End)); });
    // The request holds no byte that SLIP escapes, so it can be searched for in the framed stream.
    // Searching also allows for other output ahead of it.
    EXPECT_TRUE(call.contains(Tftp::callForHelp())) << call.toHex().toStdString();
}

} // namespace
