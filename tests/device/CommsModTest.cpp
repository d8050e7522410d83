#include "CommsMod.h"
#include "DeviceTestSupport.h"
#include "PortHolders.h"

#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSerialPort>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct Chunk {
    QByteArray data;
    int tag;
};

class RecordingHandler : public ICommsModuleResponseHandler {
public:
    void commsResponseData(const char* responseData, int dataSize, int tag) override {
        chunks.push_back({QByteArray(responseData, dataSize), tag});
    }
    QByteArray all() const {
        QByteArray out;
        for (const auto& c : chunks)
            out += c.data;
        return out;
    }
    std::vector<Chunk> chunks;
};

class CommsModTest : public ::testing::Test {
protected:
    void SetUp() override {
        TLogger::enable(LogTypes::SerialDebugLogging, true);
        ports = std::make_shared<FixedPortSource>();
        ports->paths[3] = pty.slavePath;
        comms = std::make_unique<TCommsModule>(&handler, ports);
        comms->setPollInterval(10);
    }

    LogView log;
    PtyPair pty;
    std::shared_ptr<FixedPortSource> ports;
    RecordingHandler handler;
    std::unique_ptr<TCommsModule> comms;
};

} // namespace

TEST_F(CommsModTest, ConnectSendAndReceiveWithLogLines) {
    EXPECT_EQ(comms->tag(), 0);
    // A pseudo-terminal refuses DTR; the open must still succeed.
    ASSERT_TRUE(comms->connectToDevice(3));
    EXPECT_TRUE(comms->isConnected());
    ASSERT_TRUE(comms->sendString(QStringLiteral("summary\r"), -1));
    ASSERT_TRUE(pty.waitForReceived("summary\r"));
    EXPECT_EQ(pty.received, QByteArray("summary\r"));

    pty.write("summary=Mic,SN1,1.2,1,2,3,80\r\n");
    ASSERT_TRUE(waitUntil([&] { return handler.all().size() == 30; }));
    EXPECT_EQ(handler.all(), QByteArray("summary=Mic,SN1,1.2,1,2,3,80\r\n"));
    for (const auto& c : handler.chunks)
        EXPECT_EQ(c.tag, -1);

    const QStringList lines = log.lines();
    const int connecting = static_cast<int>(lines.indexOf(QStringLiteral("D Serial connecting to port: 3")));
    ASSERT_GE(connecting, 0);
    EXPECT_EQ(lines.value(connecting + 1), QStringLiteral("D Serial connected"));
    EXPECT_TRUE(lines.contains(QStringLiteral("D Serial Send: summary<0x0D>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("D Serial Sent: -1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("D Serial Recv: summary=Mic,SN1,1.2,1,2,3,80<0x0D><0x0A>")));
}

// The program holds the microphone's port for itself alone (TIOCEXCL), so no other process can open
// it and write into an exchange or a flash; the flag goes with the close.
TEST_F(CommsModTest, PortIsHeldExclusively) {
    const QByteArray path = pty.slavePath.toLocal8Bit();
    const auto exclusive = [&] {
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        int on = -1;
        if (fd >= 0) {
            ::ioctl(fd, TIOCGEXCL, &on);
            ::close(fd);
        }
        return on; // as root the open succeeds anyway; the flag tells
    };
    ASSERT_TRUE(comms->connectToDevice(3));
    if (::geteuid() == 0)
        EXPECT_EQ(exclusive(), 1);
    else
        EXPECT_EQ(::open(path.constData(), O_RDWR | O_NOCTTY), -1);
    comms->disconnectFromDevice();
    EXPECT_EQ(exclusive(), 0);
}

// Read on arrival and read at polls alike, what arrives is handed on in chunks of at most 2048 bytes.
TEST_F(CommsModTest, LargeInputArrivesInChunksOfAtMost2048BytesWithTheLastTag) {
    for (const bool onArrival : {true, false}) {
        SCOPED_TRACE(onArrival ? "read on arrival" : "polling");
        handler.chunks.clear();
        comms->setReadOnArrival(onArrival);
        ASSERT_TRUE(comms->connectToDevice(3));
        // The tag of the last send counts even when that send failed afterwards.
        ASSERT_TRUE(comms->sendString(QStringLiteral("coverage=2\r"), 1));
        QByteArray data;
        for (int i = 0; i < 9000; ++i)
            data += static_cast<char>('A' + i % 26);
        pty.write(data);
        ASSERT_TRUE(waitUntil([&] { return handler.all().size() >= data.size(); }));
        EXPECT_EQ(handler.all(), data);
        EXPECT_GE(handler.chunks.size(), 5u);
        for (const auto& c : handler.chunks) {
            EXPECT_LE(c.data.size(), TCommsModule::maxChunkSize);
            EXPECT_EQ(c.tag, 1);
        }
        comms->disconnectFromDevice();
        pty.readAvailable();
        pty.received.clear();
    }
}

// Data is read when it arrives, not at the next poll: with a poll interval of a minute the reply is
// still handed on, from the event loop rather than from inside the port's own notification. Switching
// to polling while open starts the timer, and back reads at once.
TEST_F(CommsModTest, ReadOnArrivalHandsDataOnWithoutWaitingForAPoll) {
    comms->setPollInterval(60000);
    comms->setReadOnArrival(true);
    ASSERT_TRUE(comms->connectToDevice(3));
    ASSERT_TRUE(comms->sendString(QStringLiteral("summary\r"), 4));
    pty.write("summary=Mic,SN1,1.2,1,2,3,80\r\n");
    ASSERT_TRUE(waitUntil([&] { return handler.all().size() == 30; }, 5000));
    EXPECT_EQ(handler.chunks.back().tag, 4);
    EXPECT_FALSE(comms->isDelivering());

    comms->setReadOnArrival(false);
    comms->setPollInterval(10);
    pty.write("Coverage = 1\r\n");
    ASSERT_TRUE(waitUntil([&] { return handler.all().endsWith("Coverage = 1\r\n"); }, 5000));

    comms->setPollInterval(60000);
    comms->setReadOnArrival(true);
    pty.write("Battery = 5\r\n");
    ASSERT_TRUE(waitUntil([&] { return handler.all().endsWith("Battery = 5\r\n"); }, 5000));
    EXPECT_EQ(handler.all().size(), 30 + 14 + 13);
}

// What waited in the port before the open (here half a reply to an earlier program) is not handed on: it
// would run into the first reply's line.
TEST_F(CommsModTest, BytesFromBeforeTheOpenAreDiscarded) {
    for (const bool onArrival : {false, true}) {
        SCOPED_TRACE(onArrival ? "read on arrival" : "polled");
        handler.chunks.clear();
        comms->setReadOnArrival(onArrival);
        pty.write("summary=Old Name,SN");
        ASSERT_TRUE(waitUntil([&] {
            int waiting = 0;
            return ::ioctl(pty.slaveFd, FIONREAD, &waiting) == 0 && waiting == 19;
        }));
        ASSERT_TRUE(comms->connectToDevice(3));
        pty.write("summary=Mic,SN1,1.2,1,2,3,80\r\n");
        ASSERT_TRUE(waitUntil([&] { return handler.all().endsWith("80\r\n"); }, 5000));
        EXPECT_EQ(handler.all(), QByteArray("summary=Mic,SN1,1.2,1,2,3,80\r\n"));
        comms->disconnectFromDevice();
    }
}

TEST_F(CommsModTest, ConnectOnOpenPortReopensWithoutDisconnectLine) {
    PtyPair second;
    ports->paths[4] = second.slavePath;
    ASSERT_TRUE(comms->connectToDevice(3));
    ASSERT_TRUE(comms->connectToDevice(4));
    ASSERT_TRUE(comms->sendString(QStringLiteral("x\r"), 2));
    ASSERT_TRUE(second.waitForReceived("x\r"));
    pty.readAvailable();
    EXPECT_TRUE(pty.received.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("D Serial disconnected")), 0);
    EXPECT_EQ(log.count(QStringLiteral("D Serial connected")), 2);
}

TEST_F(CommsModTest, DisconnectClosesOnceAndAlwaysResetsTheTag) {
    comms->disconnectFromDevice(); // closed: nothing logged
    EXPECT_EQ(comms->tag(), -1);
    ASSERT_TRUE(comms->connectToDevice(3));
    ASSERT_TRUE(comms->sendString(QStringLiteral("a\r"), 3));
    comms->disconnectFromDevice();
    EXPECT_FALSE(comms->isConnected());
    EXPECT_EQ(comms->tag(), -1);
    EXPECT_EQ(log.count(QStringLiteral("D Serial disconnected")), 1);
}

TEST_F(CommsModTest, SendOnClosedPortFailsButKeepsTheNewTag) {
    EXPECT_FALSE(comms->sendString(QStringLiteral("RENAME x\r"), 0));
    EXPECT_EQ(comms->tag(), 0);
    EXPECT_FALSE(comms->sendString(QStringLiteral("coverage=1\r"), 1));
    EXPECT_EQ(comms->tag(), 1);
    EXPECT_EQ(log.count(QStringLiteral("E Serial data could not be sent. Tag: 1")), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("D Serial Sent: 1")));
}

TEST_F(CommsModTest, PortThatCannotBeOpenedGivesTheSystemReason) {
    ports->paths[5] = QStringLiteral("/nonexistent/ttyACM99");
    EXPECT_FALSE(comms->connectToDevice(5));
    EXPECT_FALSE(comms->isConnected());
    EXPECT_FALSE(comms->connectToDevice(6)); // no path at all
    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("E Cannot open serial port. Windows Last Error: No such file or directory")))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("E Cannot open serial port. Windows Last Error: no device path for COM6")));
}

TEST_F(CommsModTest, ChunkWithoutHandlerIsOnlyLogged) {
    comms->setResponseHandler(nullptr);
    ASSERT_TRUE(comms->connectToDevice(3));
    pty.write("hello");
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("D Serial Recv: hello")); }));
    EXPECT_TRUE(handler.chunks.empty());
    comms->commReceiveData("x", 0); // nothing for an empty chunk
    EXPECT_TRUE(handler.chunks.empty());
}

TEST_F(CommsModTest, WithLogTypeOffOnlyErrorLinesAreWritten) {
    TLogger::enable(LogTypes::SerialDebugLogging, false);
    ASSERT_TRUE(comms->connectToDevice(3));
    ASSERT_TRUE(comms->sendString(QStringLiteral("summary\r"), -1));
    pty.write("summary=a\r");
    ASSERT_TRUE(waitUntil([&] { return !handler.chunks.empty(); }));
    comms->disconnectFromDevice();
    EXPECT_FALSE(comms->sendString(QStringLiteral("x"), 2));
    const QStringList lines = log.lines();
    for (const QString& l : lines)
        EXPECT_FALSE(l.startsWith(QStringLiteral("D "))) << l.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("E Serial data could not be sent. Tag: 2")));
}

TEST_F(CommsModTest, SendThatMakesNoProgressGivesUpAfterTheOutputTimeout) {
    comms->setOutputTimeout(150);
    ASSERT_TRUE(comms->connectToDevice(3));
    // Nobody reads the master side, so the pseudo-terminal's buffer fills and the write stalls.
    const QString big(256 * 1024, u'z');
    QDeadlineTimer took;
    EXPECT_FALSE(comms->sendString(big, 2));
    EXPECT_TRUE(log.contains(QStringLiteral("E Serial data could not be sent. Tag: 2")));
    // The stalled rest is dropped: a later command is not queued behind it.
    pty.readAvailable();
    pty.received.clear();
    ASSERT_TRUE(comms->sendString(QStringLiteral("summary\r"), -1));
    ASSERT_TRUE(pty.waitForReceived("summary\r"));
    EXPECT_LT(pty.received.size(), 256 * 1024);
}

TEST_F(CommsModTest, OtherEndVanishingIsLoggedAndClosesThePort) {
    ASSERT_TRUE(comms->connectToDevice(3));
    pty.closeSlave();
    pty.closeMaster();
    // Reading and writing now fail with an I/O error; nothing may crash or spin.
    EXPECT_FALSE(comms->sendString(QStringLiteral("summary\r"), -1));
    ASSERT_TRUE(waitUntil([&] { return !comms->isConnected(); }));
    EXPECT_TRUE(log.anyStartsWith(QStringLiteral("E Serial port lost: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("E Serial data could not be sent. Tag: -1")));
    EXPECT_FALSE(comms->sendString(QStringLiteral("summary\r"), -1));
}

// The caller learns why an open failed: the system's error number, its text and the path tried. A
// refusal the port source simulates counts like a real one; a success clears the last reason.
TEST_F(CommsModTest, FailedOpenKeepsTheSystemErrorAndThePath) {
    QTemporaryDir folder;
    ports->paths[5] = QStringLiteral("/nonexistent/ttyACM99");
    ports->paths[7] = pty.slavePath;
    ports->openErrors[7] = EBUSY;
    ports->paths[8] = pty.slavePath;
    ports->openErrors[8] = EACCES;
    ports->paths[9] = folder.path(); // a folder opens, but not as a port
    struct Case {
        int port;
        int error;
        QString path;
    };
    for (const Case& c :
         {Case{5, ENOENT, QStringLiteral("/nonexistent/ttyACM99")}, Case{6, ENOENT, QString()},
          Case{7, EBUSY, pty.slavePath}, Case{8, EACCES, pty.slavePath}, Case{9, EISDIR, folder.path()}}) {
        EXPECT_FALSE(comms->connectToDevice(c.port)) << c.port;
        EXPECT_FALSE(comms->isConnected()) << c.port;
        EXPECT_EQ(comms->lastOpenError(), c.error) << c.port;
        EXPECT_EQ(comms->lastOpenPath(), c.path) << c.port;
        EXPECT_FALSE(comms->lastOpenErrorText().isEmpty()) << c.port;
    }
    EXPECT_EQ(comms->lastOpenErrorText(), QString::fromLocal8Bit(std::strerror(EISDIR)));
    ASSERT_TRUE(comms->connectToDevice(3));
    EXPECT_EQ(comms->lastOpenError(), 0);
    EXPECT_TRUE(comms->lastOpenErrorText().isEmpty());
    EXPECT_EQ(comms->lastOpenPath(), pty.slavePath);
}

// The port component removes its lock file only after closing the port, so a pseudo-terminal made again
// at once under the number just let go reads as locked by the process that let it go. The port opens
// once that file is gone; one locked throughout is in use.
TEST_F(CommsModTest, ALockFileThatOutlivesItsPortByAMomentDoesNotRefuseIt) {
    const QString lockFolder = QStringLiteral("/var/lock");
    if (!QFileInfo(lockFolder).isWritable())
        GTEST_SKIP() << "the port component keeps its lock files in another folder then";
    QString name = pty.slavePath.mid(int(qstrlen("/dev/")));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QLockFile held(lockFolder + QStringLiteral("/LCK..") + name);
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_FALSE(comms->connectToDevice(3));
    EXPECT_EQ(comms->lastOpenError(), EBUSY);

    std::thread letGo([&] {
        QThread::msleep(10);
        held.unlock();
    });
    EXPECT_TRUE(comms->connectToDevice(3)) << comms->lastOpenErrorText().toStdString();
    letGo.join();
}

// An attempt that is one of several retries leaves no error line; the first one does.
TEST_F(CommsModTest, QuietOpenWritesNoErrorLine) {
    ports->paths[7] = pty.slavePath;
    ports->openErrors[7] = EBUSY;
    const QString line = QStringLiteral("E Cannot open serial port. Windows Last Error: ") +
                         QString::fromLocal8Bit(std::strerror(EBUSY));
    EXPECT_FALSE(comms->connectToDevice(7));
    EXPECT_FALSE(comms->connectToDevice(7, false));
    EXPECT_FALSE(comms->connectToDevice(7, false));
    EXPECT_EQ(comms->lastOpenError(), EBUSY);
    EXPECT_EQ(log.count(line), 1);
    EXPECT_EQ(log.count(QStringLiteral("D Serial connecting to port: 7")), 3);
}

// The programs that hold a port, for the message of a port in use: other processes, found under
// either spelling of the node, and never this process itself.
TEST(PortHolders, OtherProcessesHoldingTheNodeAreNamed) {
    PtyPair pty; // this process holds the node itself
    EXPECT_TRUE(findPortHolders(pty.slavePath).empty());

    QProcess holder;
    holder.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec sleep 30 3<>\"$0\""), pty.slavePath});
    ASSERT_TRUE(holder.waitForStarted());
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished();
    });
    std::vector<TPortHolder> found;
    ASSERT_TRUE(waitUntil([&] {
        found = findPortHolders(pty.slavePath);
        return found.size() == 1 && found[0].name == QStringLiteral("sleep");
    }));
    EXPECT_EQ(found[0].processId, holder.processId());
    EXPECT_EQ(describePortHolders(found),
              QStringLiteral("sleep (process ") + QString::number(holder.processId()) + u')');

    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("by-id-mic"));
    ASSERT_TRUE(QFile::link(pty.slavePath, link));
    const auto viaLink = findPortHolders(link);
    ASSERT_EQ(viaLink.size(), 1u);
    EXPECT_EQ(viaLink[0].processId, holder.processId());

    EXPECT_TRUE(findPortHolders(QStringLiteral("/nonexistent/ttyACM99")).empty());
    EXPECT_TRUE(findPortHolders(QString()).empty()) << "no port, no holders";
    EXPECT_EQ(describePortHolders({}), QString());
}
