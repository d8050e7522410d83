// The device manager end to end over the virtual bus and real pseudo-terminals: the test plays the
// microphone on the master side of each terminal, with every interval shortened.
#include "DeviceMgr.h"
#include "DeviceTestSupport.h"
#include "FakeMicrophone.h"
#include "PortHolders.h"
#include "VirtualBusPortSource.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

const QByteArray summaryReply = "summary=Front Desk,HM0012345,1.2.3.4,5,7,2,80\r\n";

class Recorder : public IDeviceManagerListener,
                 public IDeviceManagerConnectionListener,
                 public IDeviceBrickedDeviceConnectedListener,
                 public IDeviceManagerDeviceAsyncOperationListener {
public:
    void deviceInfoChanged() override { add(QStringLiteral("deviceInfoChanged")); }
    void deviceSummaryReceived() override { add(QStringLiteral("deviceSummaryReceived")); }
    void deviceConnected(bool queryingDisabled) override {
        add(QStringLiteral("deviceConnected(") + (queryingDisabled ? QStringLiteral("true") : QStringLiteral("false")) + u')');
    }
    void deviceConnectedWithError() override { add(QStringLiteral("deviceConnectedWithError")); }
    void deviceRemoved() override { add(QStringLiteral("deviceRemoved")); }
    void brickedDeviceConnected(int portNumber) override {
        add(QStringLiteral("brickedDeviceConnected(") + QString::number(portNumber) + u')');
    }
    void asyncOperationCompleted(int tag, bool success) override {
        add(QStringLiteral("asyncOperationCompleted(") + QString::number(tag) + u',' +
            (success ? QStringLiteral("true") : QStringLiteral("false")) + u')');
    }
    int count(const QString& event) const { return static_cast<int>(events.count(event)); }

    std::function<void(const QString&)> onEvent;
    QStringList events;

private:
    void add(const QString& e) {
        events.append(e);
        if (onEvent)
            onEvent(e);
    }
};

class DeviceMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        TLogger::enable(LogTypes::SerialDebugLogging, true);
        source = std::make_shared<TVirtualBusPortSource>(bus.path());
        monitor = std::make_unique<TUSBSerialDeviceMonitor>(source);
        monitor->setPassInterval(10);
        manager = std::make_unique<TDeviceManager>(*monitor, source);
        manager->setResponseTimeout(10000);
        manager->setPollInterval(60000);
        manager->setCommandTimeout(10000);
        // Every chunk's "Process response." line is counted here.
        manager->setResponseLogInterval(0);
        manager->comms()->setPollInterval(5);
        manager->addListener(&rec);
        manager->addConnectionListener(&rec);
        manager->addBrickedListener(&rec);
        manager->Start();
    }
    void TearDown() override {
        manager->Stop();
        manager.reset();
        monitor.reset();
    }
    // Plugs a microphone on `pty` and waits until it is served and asked for its summary.
    void plugAndConnect(PtyPair& pty, int port = 7) {
        bus.plugMic(port, pty.slavePath);
        ASSERT_TRUE(pty.waitForReceived("summary\r"));
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnected(false)")) >= 1; }));
    }
    void answerSummary(PtyPair& pty) {
        const int before = rec.count(QStringLiteral("deviceSummaryReceived"));
        pty.write(summaryReply);
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceSummaryReceived")) > before; }));
    }
    int processed() { return log.count(QStringLiteral("D Device Manager: Process response.")); }
    // Writes bytes and waits until the serial link has handed all of them on (no log round trip).
    void deliverBytes(PtyPair& pty, const QByteArray& bytes) {
        const qint64 before = manager->comms()->receivedBytes();
        pty.write(bytes);
        ASSERT_TRUE(waitUntil([&] { return manager->comms()->receivedBytes() >= before + bytes.size(); }));
    }
    // Writes one chunk and waits until the manager has processed it.
    void deliver(PtyPair& pty, const QByteArray& chunk) {
        const int before = processed();
        pty.write(chunk);
        ASSERT_TRUE(waitUntil([&] { return processed() > before; }));
    }

    LogView log;
    TestBus bus;
    std::shared_ptr<TVirtualBusPortSource> source;
    std::unique_ptr<TUSBSerialDeviceMonitor> monitor;
    std::unique_ptr<TDeviceManager> manager;
    Recorder rec;
};

} // namespace

TEST_F(DeviceMgrTest, PlugInConnectsQueriesAndReportsTheSummary) {
    PtyPair pty;
    bool summaryOnWireBeforeConnected = false;
    rec.onEvent = [&](const QString& e) {
        if (e == QStringLiteral("deviceConnected(false)")) {
            pty.readAvailable();
            summaryOnWireBeforeConnected = pty.received == "summary\r";
            EXPECT_TRUE(manager->isAwaitingSummary());
            EXPECT_FALSE(manager->isPolling());
        }
    };
    plugAndConnect(pty);
    EXPECT_TRUE(summaryOnWireBeforeConnected);
    EXPECT_TRUE(manager->isDeviceConnected());
    ASSERT_NE(manager->currentDevice(), nullptr);
    EXPECT_EQ(manager->currentDevice()->portNumber(), 7);
    EXPECT_EQ(manager->currentDevice()->productId(), QStringLiteral("PID_5081"));

    answerSummary(pty);
    EXPECT_EQ(rec.events, (QStringList{QStringLiteral("deviceConnected(false)"), QStringLiteral("deviceInfoChanged"),
                                        QStringLiteral("deviceSummaryReceived")}));
    EXPECT_EQ(manager->name(), QStringLiteral("Front Desk"));
    EXPECT_EQ(manager->serialNumber(), QStringLiteral("HM0012345"));
    EXPECT_EQ(manager->firmwareVersion(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(manager->channel1(), 5);
    EXPECT_EQ(manager->channel2(), 7);
    EXPECT_EQ(manager->talkRange(), 2);
    EXPECT_EQ(manager->battery(), 80);
    EXPECT_TRUE(manager->currentFirmwareVersion().equalTo(THLVersionNumber(1, 2, 3, 4)));
    EXPECT_TRUE(manager->isPolling());
    EXPECT_FALSE(manager->isAwaitingSummary());
    EXPECT_EQ(manager->comms()->tag(), -1);

    const QStringList lines = log.lines();
    const int available = static_cast<int>(lines.indexOf(QStringLiteral("D Device Manager: Device Available.")));
    const int connecting = static_cast<int>(lines.indexOf(QStringLiteral("D Device Manager: Connecting...")));
    const int ok = static_cast<int>(lines.indexOf(QStringLiteral("D Device Manager: Connected OK.")));
    const int sent = static_cast<int>(lines.indexOf(QStringLiteral("D Serial Send: summary<0x0D>")));
    ASSERT_GE(available, 0);
    EXPECT_LT(available, connecting);
    EXPECT_LT(connecting, ok);
    EXPECT_LT(ok, sent);
    EXPECT_TRUE(lines.contains(QStringLiteral("D Device Manager: Got Summary Response.")));
}

TEST_F(DeviceMgrTest, PollingAsksAgainAfterTheIntervalAndNotWhileACommandIsPending) {
    manager->setPollInterval(40);
    PtyPair pty;
    plugAndConnect(pty);
    answerSummary(pty);
    pty.received.clear();
    ASSERT_TRUE(pty.waitForReceived("summary\r"));
    EXPECT_TRUE(log.contains(QStringLiteral("D Device Manager: Polling.")));
    answerSummary(pty);

    Recorder op;
    ASSERT_TRUE(manager->SetTalkRangeAsync(4, &op));
    pty.received.clear();
    runEventsFor(200); // five poll intervals
    pty.readAvailable();
    EXPECT_EQ(pty.received, QByteArray("coverage=4\r"));
}

TEST_F(DeviceMgrTest, SecondMicrophoneIsReportedButTheFirstStaysServed) {
    PtyPair first, second;
    plugAndConnect(first, 3);
    answerSummary(first);
    bus.plugMic(4, second.slavePath, QStringLiteral("PID_5088"), QStringLiteral("VID_9180"));
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnectedWithError")) == 1; }));
    EXPECT_EQ(manager->numConnectedMics(), 2);
    EXPECT_EQ(manager->currentDevice()->portNumber(), 3);
    runEventsFor(30);
    EXPECT_FALSE(second.readAvailable().contains("summary"));

    bus.unplug(4);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    ASSERT_NE(manager->currentDevice(), nullptr);
    EXPECT_EQ(manager->currentDevice()->portNumber(), 3);
    EXPECT_EQ(manager->numConnectedMics(), 1);
    EXPECT_TRUE(manager->comms()->isConnected());
}

TEST_F(DeviceMgrTest, PortThatCannotBeOpenedStaysCurrentUntilRemoved) {
    bus.plugMic(5, QStringLiteral("/nonexistent/tty"));
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnectedWithError")) == 1; }));
    EXPECT_TRUE(manager->isDeviceConnected());
    EXPECT_FALSE(manager->isPolling());
    EXPECT_FALSE(manager->isAwaitingSummary());
    EXPECT_FALSE(manager->isRetryingOpen()) << "a missing node is not retried";
    EXPECT_EQ(manager->openFailureCause(), TDeviceManager::TOpenFailureCause::Other);
    EXPECT_TRUE(log.anyStartsWith(QStringLiteral("E Cannot open serial port. Windows Last Error: ")));
    bus.unplug(5);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    EXPECT_FALSE(manager->isDeviceConnected());
    EXPECT_EQ(manager->currentDevice(), nullptr);
}

// A summary answered with silence, noise or a garbled line used to stop polling for good: the
// microphone was never asked again and no error showed.
TEST_F(DeviceMgrTest, UnansweredOrGarbledSummaryIsReportedAndTheMicrophoneIsAskedAgain) {
    struct Case {
        const char* name;
        QByteArray answer; // what the microphone sends instead of its summary
        int dropped;       // bytes of it still gathered at the time-out (the LF of a CR LF is not kept)
    };
    const Case cases[] = {
        {"silent", QByteArray(), 0},
        {"noise without a line end", QByteArray("\x01\x7f#garbage", 10), 10},
        {"garbled line", "summary=ERR\r\n", 12},
    };
    int port = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.events.clear();
        manager->setPollInterval(30);
        PtyPair pty;
        plugAndConnect(pty, port);
        if (!c.answer.isEmpty())
            deliverBytes(pty, c.answer);
        EXPECT_TRUE(manager->isAwaitingSummary()) << "what came is no summary";
        manager->setResponseTimeout(30); // restarts the running time-out
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnectedWithError")) >= 1; }));
        manager->setResponseTimeout(10000);
        EXPECT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), 0);
        const QString dropped = QStringLiteral("D Device Manager: Dropped ") + QString::number(c.dropped) +
                                QStringLiteral(" bytes of unrecognised reply.");
        EXPECT_EQ(log.contains(dropped), c.dropped > 0);
        EXPECT_EQ(log.anyStartsWith(QStringLiteral("D Device Manager: Dropped ")), c.dropped > 0);
        // Polling goes on: the microphone is asked again.
        pty.received.clear();
        ASSERT_TRUE(pty.waitForReceived("summary\r"));
        // It recovers: the next summary is taken whole, not behind what was dropped.
        answerSummary(pty);
        EXPECT_EQ(manager->battery(), 80);
        EXPECT_EQ(manager->name(), QStringLiteral("Front Desk"));
        EXPECT_TRUE(manager->isDeviceConnected());
        EXPECT_TRUE(log.contains(QStringLiteral("D No comms response received within timeout period.")));
        bus.unplug(port);
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
        ++port;
    }
}

// A setting command answered with something that is never its reply used to leave polling off for good.
TEST_F(DeviceMgrTest, GarbledSettingReplyIsGivenUpAndPollingGoesOn) {
    PtyPair pty;
    plugAndConnect(pty);
    answerSummary(pty);
    Recorder op;
    ASSERT_TRUE(manager->SetTalkRangeAsync(4, &op));
    deliverBytes(pty, "Coverage = ?\r\n");
    EXPECT_FALSE(manager->isCommandPending());
    EXPECT_EQ(manager->awaitedOperation(), TDeviceManager::tagSetTalkRange);
    EXPECT_TRUE(op.events.isEmpty());
    manager->setPollInterval(30);
    manager->setCommandTimeout(30); // restarts the running time-out
    ASSERT_TRUE(waitUntil([&] { return !op.events.isEmpty(); }));
    EXPECT_EQ(op.events, QStringList{QStringLiteral("asyncOperationCompleted(1,false)")});
    EXPECT_EQ(manager->awaitedOperation(), -1);
    EXPECT_EQ(manager->comms()->tag(), -1);
    EXPECT_TRUE(log.contains(QStringLiteral("D Device Manager: Dropped 13 bytes of unrecognised reply.")));
    pty.received.clear();
    ASSERT_TRUE(pty.waitForReceived("summary\r"));
    answerSummary(pty);
    EXPECT_EQ(manager->talkRange(), 2);
}

TEST_F(DeviceMgrTest, UnplugClosesTheLinkAndReturnsToIdle) {
    PtyPair pty;
    plugAndConnect(pty);
    answerSummary(pty);
    bus.unplug(7);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    EXPECT_FALSE(manager->isDeviceConnected());
    EXPECT_FALSE(manager->comms()->isConnected());
    EXPECT_FALSE(manager->isPolling());
    EXPECT_FALSE(manager->isAwaitingSummary());
    EXPECT_EQ(manager->name(), QString());
    EXPECT_EQ(manager->talkRange(), 3);
    EXPECT_EQ(manager->channel1(), 0);
    EXPECT_EQ(manager->channel2(), 1);
    EXPECT_EQ(manager->battery(), 80); // kept across a change of device
    EXPECT_TRUE(manager->currentFirmwareVersion().equalTo(THLVersionNumber()));
    EXPECT_TRUE(log.contains(QStringLiteral("D Device Manager: Device Removed.")));
}

// The monitor's passes restart (the end of a suspension) while the microphone is served: reported
// again, it stays served without an error, and when it leaves before the next pass, its removal still
// reaches the manager, which serves it again when it is back.
TEST_F(DeviceMgrTest, ServedMicrophoneReportedAgainStaysServedAndItsRemovalIsNotLost) {
    PtyPair pty;
    plugAndConnect(pty);
    answerSummary(pty);
    const unsigned passes = monitor->completedPasses();
    monitor->startEnumeration();
    ASSERT_TRUE(waitUntil([&] { return monitor->completedPasses() > passes + 2; }));
    runEventsFor(20);
    EXPECT_EQ(rec.count(QStringLiteral("deviceConnectedWithError")), 0);
    EXPECT_TRUE(manager->comms()->isConnected());
    EXPECT_TRUE(pty.readAvailable().isEmpty()); // not asked again: nothing was opened anew

    monitor->startEnumeration();
    bus.unplug(7);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    EXPECT_FALSE(manager->comms()->isConnected());
    PtyPair second;
    bus.plugMic(7, second.slavePath);
    ASSERT_TRUE(second.waitForReceived("summary\r"));
    answerSummary(second);
    EXPECT_EQ(rec.count(QStringLiteral("deviceConnectedWithError")), 0);
    EXPECT_EQ(rec.count(QStringLiteral("deviceConnected(false)")), 2);
}

TEST_F(DeviceMgrTest, SuspendPlugResume) {
    PtyPair pty;
    manager->Suspend();
    manager->Suspend(); // only its debug line
    bus.plugMic(7, pty.slavePath);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnected(true)")) == 1; }));
    EXPECT_FALSE(manager->isDeviceConnected());
    EXPECT_FALSE(manager->comms()->isConnected());
    EXPECT_EQ(manager->numConnectedMics(), 1);
    EXPECT_FALSE(manager->SetTalkRangeAsync(1, &rec));
    runEventsFor(30);
    EXPECT_TRUE(pty.readAvailable().isEmpty());

    manager->Resume();
    ASSERT_TRUE(pty.waitForReceived("summary\r"));
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnected(false)")) == 1; }));
    EXPECT_EQ(rec.events, (QStringList{QStringLiteral("deviceConnected(true)"), QStringLiteral("deviceRemoved"),
                                        QStringLiteral("deviceConnected(false)")}));
    manager->Resume(); // only its debug line
    EXPECT_EQ(log.count(QStringLiteral("D Device Manager: Suspend.")), 2);
    EXPECT_EQ(log.count(QStringLiteral("D Device Manager: Resume.")), 2);
    EXPECT_EQ(rec.count(QStringLiteral("deviceRemoved")), 1);
}

TEST_F(DeviceMgrTest, SuspendStopsTheTimersSoNoTimeOutIsReportedWhileSuspended) {
    manager->setResponseTimeout(40);
    PtyPair pty;
    plugAndConnect(pty);
    manager->Suspend();
    EXPECT_FALSE(manager->isAwaitingSummary());
    EXPECT_FALSE(manager->isPolling());
    runEventsFor(120);
    EXPECT_EQ(rec.count(QStringLiteral("deviceConnectedWithError")), 0);
}

TEST_F(DeviceMgrTest, EachSettingCommandCompletesAndStoresItsValue) {
    struct Case {
        const char* what;
        std::function<bool(TDeviceManager&, Recorder&)> send;
        QByteArray wire;
        QByteArray reply;
        int tag;
        std::function<bool(TDeviceManager&)> stored;
    };
    const Case cases[] = {
        {"rename", [](TDeviceManager& m, Recorder& r) { return m.SetDeviceNameAsync(QStringLiteral("Room 12"), &r); },
         "RENAME Room 12\r", "Name=Room 12\r\n", TDeviceManager::tagSetName,
         [](TDeviceManager& m) { return m.name() == QStringLiteral("Room 12"); }},
        {"talk range", [](TDeviceManager& m, Recorder& r) { return m.SetTalkRangeAsync(4, &r); }, "coverage=4\r",
         "Coverage = 4\r\n", TDeviceManager::tagSetTalkRange, [](TDeviceManager& m) { return m.talkRange() == 4; }},
        {"channels", [](TDeviceManager& m, Recorder& r) { return m.SetChannelsAsync(11, 12, &r); },
         "channel1=11\rchannel2=12\r", "Channel1 = 11\r\nChannel2 = 12\r\n", TDeviceManager::tagSetChannels,
         [](TDeviceManager& m) { return m.channel1() == 11 && m.channel2() == 12; }},
        {"restore defaults", [](TDeviceManager& m, Recorder& r) { return m.RestoreDefaultsAsync(&r); }, "SetDefaults\r",
         "SetDefaults\r\n", TDeviceManager::tagRestoreDefaults, [](TDeviceManager&) { return true; }},
    };
    PtyPair pty;
    plugAndConnect(pty);
    answerSummary(pty);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder op, refused;
        pty.received.clear();
        ASSERT_TRUE(c.send(*manager, op));
        EXPECT_TRUE(manager->isCommandPending());
        EXPECT_FALSE(manager->isPolling());
        ASSERT_TRUE(pty.waitForReceived(c.wire));
        // A second command while one is pending is refused: nothing sent, nothing called back.
        EXPECT_FALSE(manager->SetTalkRangeAsync(1, &refused));
        runEventsFor(20);
        pty.readAvailable();
        EXPECT_EQ(pty.received, c.wire);
        EXPECT_TRUE(refused.events.isEmpty());

        pty.write(c.reply);
        const QString done = QStringLiteral("asyncOperationCompleted(") + QString::number(c.tag) + QStringLiteral(",true)");
        ASSERT_TRUE(waitUntil([&] { return op.count(done) == 1; }));
        EXPECT_TRUE(c.stored(*manager));
        EXPECT_FALSE(manager->isCommandPending());
        EXPECT_TRUE(manager->isPolling());
        if (c.tag == TDeviceManager::tagRestoreDefaults) {
            ASSERT_TRUE(pty.waitForReceived("SetDefaults\rsummary\r"));
            answerSummary(pty);
        } else {
            EXPECT_EQ(manager->comms()->tag(), -1);
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("D Device Manager: Got Set Name Response.")));
    EXPECT_TRUE(log.contains(QStringLiteral("D Device Manager: Got Set TalkRange Response.")));
    EXPECT_TRUE(log.contains(QStringLiteral("D Device Manager: Got Set Channels 1 Response.")));
    EXPECT_TRUE(log.contains(QStringLiteral("D Device Manager: Got Set Channels 2 Response.")));
    EXPECT_TRUE(log.contains(QStringLiteral("D Device Manager: Got Restore Defaults Response.")));
    // The rename reply notifies the value listeners; the others store quietly.
    EXPECT_EQ(rec.count(QStringLiteral("deviceInfoChanged")), 3); // two summaries and the rename
}

TEST_F(DeviceMgrTest, RestoreDefaultsWithoutItsLineFailsButStillAsksForTheSummary) {
    PtyPair pty;
    plugAndConnect(pty);
    answerSummary(pty);
    Recorder op;
    ASSERT_TRUE(manager->RestoreDefaultsAsync(&op));
    pty.received.clear();
    pty.write("Error\r\n");
    ASSERT_TRUE(waitUntil([&] { return op.count(QStringLiteral("asyncOperationCompleted(3,false)")) == 1; }));
    ASSERT_TRUE(pty.waitForReceived("summary\r"));
}

TEST_F(DeviceMgrTest, FailedSendReportsTwiceAndRestartsPolling) {
    PtyPair pty;
    plugAndConnect(pty);
    answerSummary(pty);
    pty.closeSlave();
    pty.closeMaster(); // the other end is gone: writes fail
    Recorder op;
    EXPECT_FALSE(manager->SetDeviceNameAsync(QStringLiteral("x"), &op));
    EXPECT_EQ(op.events, QStringList{QStringLiteral("asyncOperationCompleted(0,false)")});
    EXPECT_FALSE(manager->isCommandPending());
    EXPECT_TRUE(manager->isPolling());
    EXPECT_TRUE(log.contains(QStringLiteral("E Exception CommsCommandAsync: SendString command failed")));
    EXPECT_TRUE(log.contains(QStringLiteral("E Serial data could not be sent. Tag: 0")));
    // Not pending any more: the next command is accepted (and fails the same way).
    Recorder again;
    EXPECT_FALSE(manager->SetTalkRangeAsync(2, &again));
    EXPECT_EQ(again.events, QStringList{QStringLiteral("asyncOperationCompleted(1,false)")});
}

// A command whose reply never comes must not leave every later command refused.
TEST_F(DeviceMgrTest, UnansweredCommandIsEndedByRemovalOrByItsTimeOut) {
    manager->setPollInterval(30);
    PtyPair pty;
    plugAndConnect(pty);
    answerSummary(pty);
    Recorder op;
    ASSERT_TRUE(manager->SetTalkRangeAsync(4, &op));
    bus.unplug(7);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    EXPECT_EQ(op.events, QStringList{QStringLiteral("asyncOperationCompleted(1,false)")});
    EXPECT_FALSE(manager->isCommandPending());

    PtyPair pty2;
    plugAndConnect(pty2, 8);
    answerSummary(pty2);
    manager->setCommandTimeout(50);
    Recorder silent;
    ASSERT_TRUE(manager->SetChannelsAsync(1, 2, &silent));
    ASSERT_TRUE(waitUntil([&] { return silent.count(QStringLiteral("asyncOperationCompleted(2,false)")) == 1; }));
    EXPECT_FALSE(manager->isCommandPending());
    // Polling resumes, and a new command is accepted.
    pty2.received.clear();
    ASSERT_TRUE(pty2.waitForReceived("summary\r"));
    answerSummary(pty2);
    Recorder next;
    EXPECT_TRUE(manager->SetTalkRangeAsync(1, &next));
}

TEST_F(DeviceMgrTest, RepliesGatheredOverChunks) {
    manager->setLineEndGap(10000);
    PtyPair pty;
    plugAndConnect(pty);
    // Six fields are not a summary; the seventh in the next chunk completes it.
    deliver(pty, "summary=A,B,1.0,1,2,3");
    EXPECT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), 0);
    // A chunk that ends inside field 7 is not yet the reply: its line has not ended.
    deliver(pty, ",8");
    EXPECT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), 0);
    deliver(pty, "5\r");
    ASSERT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), 1);
    EXPECT_EQ(manager->battery(), 85);
    deliver(pty, "\n"); // the rest of a CR LF split off on its own changes nothing

    // Channels: the first line alone stores channel 1 and completes nothing.
    Recorder op;
    ASSERT_TRUE(manager->SetChannelsAsync(20, 21, &op));
    deliver(pty, "Channel1 = 20\r\nChannel2 = 2");
    EXPECT_EQ(manager->channel1(), 20);
    EXPECT_TRUE(op.events.isEmpty());
    EXPECT_FALSE(manager->isCommandPending()); // the first chunk ends the pending state
    deliver(pty, "1\r\n");
    EXPECT_EQ(op.events, QStringList{QStringLiteral("asyncOperationCompleted(2,true)")});
    EXPECT_EQ(manager->channel2(), 21);
    EXPECT_EQ(log.count(QStringLiteral("D Device Manager: Got Set Channels 1 Response.")), 2);
}

// A reply split by the USB stack anywhere (inside a field, between CR and LF, one byte at a time) used
// to be taken at the end of the first piece: a truncated battery level, name or channel, or a failed
// restore. Every split must give what the whole reply gives.
TEST_F(DeviceMgrTest, EveryReplySplitAnywhereGivesTheSameValuesAndCalls) {
    manager->setLineEndGap(60000);
    PtyPair pty;
    plugAndConnect(pty);
    answerSummary(pty);

    struct Kind {
        const char* what;
        // Sends the command (nullptr: wait for the summary poll) and returns the reply for case n.
        std::function<bool(Recorder&)> send;
        std::function<QByteArray(int n)> reply;
        // The values the reply must leave, as values() shows them.
        std::function<QString(int n)> expected;
    };
    const auto values = [this] {
        const TDeviceManager& m = *manager;
        return QStringList{m.name(), m.serialNumber(), m.firmwareVersion(), QString::number(m.channel1()),
                           QString::number(m.channel2()), QString::number(m.talkRange()), QString::number(m.battery())}
            .join(u'|');
    };
    const Kind kinds[] = {
        {"summary", nullptr,
         [](int n) {
             return QStringLiteral("summary=Room %1,HM%2,1.%1.0.2,%3,%4,%5,%6\r\n")
                 .arg(n)
                 .arg(n, 5, 10, QLatin1Char('0'))
                 .arg(n % 7)
                 .arg(10 + n % 50)
                 .arg(1 + n % 5)
                 .arg(10 + n % 90)
                 .toLatin1();
         },
         [](int n) {
             return QStringLiteral("Room %1|HM%2|1.%1.0.2|%3|%4|%5|%6")
                 .arg(n)
                 .arg(n, 5, 10, QLatin1Char('0'))
                 .arg(n % 7)
                 .arg(10 + n % 50)
                 .arg(1 + n % 5)
                 .arg(10 + n % 90);
         }},
        {"rename", [this](Recorder& op) { return manager->SetDeviceNameAsync(QStringLiteral("x"), &op); },
         [](int n) { return QStringLiteral("Name=Class %1B\r\n").arg(n).toLatin1(); },
         [](int n) { return QStringLiteral("Class %1B").arg(n); }},
        {"talk range", [this](Recorder& op) { return manager->SetTalkRangeAsync(4, &op); },
         [](int n) { return QStringLiteral("Coverage = %1\r\n").arg(10 + n).toLatin1(); },
         [](int n) { return QString::number(10 + n); }},
        {"channels", [this](Recorder& op) { return manager->SetChannelsAsync(1, 2, &op); },
         [](int n) { return QStringLiteral("Channel1 = %1\r\nChannel2 = %2\r\n").arg(10 + n).arg(20 + n).toLatin1(); },
         [](int n) { return QStringLiteral("%1|%2").arg(10 + n).arg(20 + n); }},
        {"restore defaults", [this](Recorder& op) { return manager->RestoreDefaultsAsync(&op); },
         [](int) { return QByteArray("SetDefaults\r\n"); }, [](int) { return QString(); }},
    };
    // The part of values() a kind's reply sets.
    const auto relevant = [&](const Kind& k) {
        const QStringList v = values().split(u'|');
        const QString what = QString::fromLatin1(k.what);
        if (what == QStringLiteral("summary"))
            return v.join(u'|');
        if (what == QStringLiteral("rename"))
            return v[0];
        if (what == QStringLiteral("talk range"))
            return v[5];
        if (what == QStringLiteral("channels"))
            return QString(v[3] + u'|' + v[4]);
        return QString();
    };

    int n = 100; // three digits throughout, so that every case of a kind has the same length
    for (const Kind& kind : kinds) {
        QStringList wholeEvents;
        const int length = static_cast<int>(kind.reply(n).size());
        // Split position 0 is the whole reply in one piece; `length` stands for one byte at a time.
        for (int split = 0; split <= length; ++split, ++n) {
            SCOPED_TRACE(std::string(kind.what) + " split at " + std::to_string(split));
            rec.events.clear();
            Recorder op;
            pty.readAvailable();
            pty.received.clear();
            if (kind.send) {
                ASSERT_TRUE(kind.send(op));
                ASSERT_TRUE(waitUntil([&] { return !pty.readAvailable().isEmpty() || !pty.received.isEmpty(); }));
            } else {
                manager->setPollInterval(1);
                ASSERT_TRUE(pty.waitForReceived("summary\r"));
                manager->setPollInterval(60000);
            }
            const QByteArray reply = kind.reply(n);
            ASSERT_EQ(reply.size(), length) << "cases of one kind must be alike in length";
            QList<QByteArray> parts;
            if (split == 0) {
                parts = {reply};
            } else if (split == length) {
                for (char c : reply)
                    parts.append(QByteArray(1, c));
            } else {
                parts = {reply.left(split), reply.mid(split)};
            }
            for (const QByteArray& part : parts)
                deliverBytes(pty, part);

            QStringList events = rec.events + op.events;
            if (split == 0)
                wholeEvents = events;
            EXPECT_EQ(events, wholeEvents);
            EXPECT_EQ(relevant(kind), kind.expected(n));
            EXPECT_EQ(manager->awaitedOperation(), -1);
            if (QByteArray(kind.what) == "restore defaults") {
                ASSERT_TRUE(pty.waitForReceived("summary\r"));
                answerSummary(pty);
            }
        }
        EXPECT_FALSE(wholeEvents.isEmpty());
    }
}

// Microphones that leave the last line open still work: a quiet gap ends it.
TEST_F(DeviceMgrTest, ReplyWithoutLineEndIsTakenAfterTheQuietGap) {
    manager->setLineEndGap(30);
    PtyPair pty;
    plugAndConnect(pty);
    pty.write("summary=Open,HM1,2.0,1,2,3,85");
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceSummaryReceived")) == 1; }));
    EXPECT_EQ(manager->battery(), 85);
    EXPECT_EQ(manager->name(), QStringLiteral("Open"));

    Recorder op;
    ASSERT_TRUE(manager->RestoreDefaultsAsync(&op));
    ASSERT_TRUE(pty.waitForReceived("SetDefaults\r"));
    pty.write("SetDefaults");
    ASSERT_TRUE(waitUntil([&] { return !op.events.isEmpty(); }));
    EXPECT_EQ(op.events, QStringList{QStringLiteral("asyncOperationCompleted(3,true)")});
}

// The quiet gap ends a line whatever it holds: bytes that no reply claims by then (noise, the tail of an
// old reply, stray bytes before a restore's answer) are dropped, and the reply after them starts a line
// of its own. They used to stay gathered, and every later reply was glued behind them.
TEST_F(DeviceMgrTest, BytesNoReplyClaimsAreDroppedAtTheQuietGap) {
    manager->setLineEndGap(30);
    const struct {
        const char* name;
        QByteArray stray;
        bool restore; // sent while a restore awaits its answer, else while the summary does
    } cases[] = {
        {"noise", QByteArray("\0\x7f~NOISE", 8), false},
        {"tail of an old reply", "HM0012345,1.2.3.4,5,7,2,80", false},
        {"stray bytes before a restore's answer", QByteArray("\x7f~", 2), true},
    };
    int port = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.events.clear();
        PtyPair pty;
        plugAndConnect(pty, port);
        Recorder op;
        if (c.restore) {
            answerSummary(pty);
            ASSERT_TRUE(manager->RestoreDefaultsAsync(&op));
            ASSERT_TRUE(pty.waitForReceived("SetDefaults\r"));
        }
        deliverBytes(pty, c.stray);
        const QString dropped = QStringLiteral("D Device Manager: Dropped ") +
                                QString::number(c.stray.size()) +
                                QStringLiteral(" bytes of unrecognised reply.");
        EXPECT_TRUE(waitUntil([&] { return log.writtenLineStartsWith(dropped); }, 10000))
            << "the gap ended nothing";
        if (c.restore) {
            EXPECT_TRUE(op.events.isEmpty()) << "stray bytes are no answer";
            pty.write("SetDefaults\r\n");
            ASSERT_TRUE(waitUntil([&] { return !op.events.isEmpty(); }));
            EXPECT_EQ(op.events, QStringList{QStringLiteral("asyncOperationCompleted(3,true)")});
        } else {
            answerSummary(pty);
            EXPECT_EQ(manager->name(), QStringLiteral("Front Desk"));
            EXPECT_EQ(rec.count(QStringLiteral("deviceConnectedWithError")), 0);
        }
        EXPECT_EQ(log.count(dropped), 1) << "dropped and logged once";
        bus.unplug(port);
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
        ++port;
    }
}

// Only CR and LF end a reply's line, for the link and the reply patterns alike. The patterns once also
// ended lines at VT, FF and 0x85 (Windows' "..." in one byte, which a pasted name can bring), the link
// did not: every summary of such a microphone was cut at its name and it stayed "no reply".
TEST_F(DeviceMgrTest, ANameHoldingAByteOnlyOtherConventionsCallALineBreakIsRead) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"vertical tab", "Room\x0b\x35"}, {"form feed", "Room\x0c\x35"}, {"next line", "Room\x85\x35"}};
    PtyPair pty;
    plugAndConnect(pty);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = rec.count(QStringLiteral("deviceSummaryReceived"));
        if (before > 0) {
            ASSERT_TRUE(manager->RequestSummaryNow());
        }
        pty.write("summary=" + c.bytes + ",HM0012345,1.2.3.4,5,6,2,80\r\n");
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceSummaryReceived")) > before; }));
        EXPECT_EQ(manager->name(), QString::fromLatin1(c.bytes));
        EXPECT_EQ(manager->battery(), 80);
    }
}

// The reply time-outs count from the last byte received, so a microphone that answers slowly but steadily
// is heard out; an overall cap still ends a stream that never forms a reply. The time-out once counted
// from the command alone: a byte every 30 ms made a summary longer than the time-out a "no reply".
TEST_F(DeviceMgrTest, ReplyTimeOutsAreRenewedByArrivingBytesUpToTheirCap) {
    const auto trickle = [&](PtyPair& pty, const QByteArray& bytes, const std::function<bool()>& stop) {
        for (char b : bytes) {
            if (stop())
                return;
            pty.write(QByteArray(1, b));
            runEventsFor(30);
        }
    };
    manager->setLineEndGap(1000);
    manager->setReplyTimeoutCap(20000);
    PtyPair pty;
    plugAndConnect(pty);
    manager->setResponseTimeout(200); // restarts the running time-out
    const QByteArray summary = "summary=Slow Talker,HM0099,1.2.3.4,1,2,4,60\r\n";
    trickle(pty, summary, [] { return false; });
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceSummaryReceived")) == 1; }));
    EXPECT_EQ(manager->name(), QStringLiteral("Slow Talker"));
    EXPECT_EQ(rec.count(QStringLiteral("deviceConnectedWithError")), 0);

    // A setting's reply alike.
    manager->setCommandTimeout(200);
    Recorder op;
    ASSERT_TRUE(manager->SetTalkRangeAsync(5, &op));
    trickle(pty, "  \r\nCoverage = 5\r\n", [] { return false; });
    ASSERT_TRUE(waitUntil([&] { return !op.events.isEmpty(); }));
    EXPECT_EQ(op.events, QStringList{QStringLiteral("asyncOperationCompleted(1,true)")});

    // Bytes that never form a reply are given up at the cap, counted from the query.
    manager->setReplyTimeoutCap(600);
    ASSERT_TRUE(manager->RequestSummaryNow());
    QElapsedTimer clock;
    clock.start();
    const auto reported = [&] {
        return rec.count(QStringLiteral("deviceConnectedWithError")) > 0;
    };
    trickle(pty, QByteArray(200, '~'), reported);
    ASSERT_TRUE(waitUntil(reported));
    EXPECT_GE(clock.elapsed(), 600 - 200 - 50) << "renewed while a time-out fits under the cap";
    EXPECT_LT(clock.elapsed(), 600 + 1000);
}

// A polling link reads the port only at its polls, so the rest of a line sent well within the gap may
// still wait in the port when the gap ends: it belongs to the line, which is not cut there (a cut inside
// the last field gives seven fields and a wrong battery).
TEST_F(DeviceMgrTest, RestOfTheLineWaitingInThePortWhenTheGapEndsIsPartOfIt) {
    manager->comms()->setReadOnArrival(false);
    const struct {
        const char* first;
        const char* rest;
    } cases[] = {
        {"summary=Split,HM7,3.1,4,6,1,", "67\r\n"},
        {"summary=Split,HM7,3.1,4,6,1,6", "7\r\n"},
    };
    PtyPair pty;
    plugAndConnect(pty);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        manager->comms()->setPollInterval(5);
        const int before = rec.count(QStringLiteral("deviceSummaryReceived"));
        deliverBytes(pty, c.first);
        // The next poll comes long after the gap; the rest arrives at once.
        manager->comms()->setPollInterval(2000);
        pty.write(c.rest);
        ASSERT_TRUE(
            waitUntil([&] { return rec.count(QStringLiteral("deviceSummaryReceived")) > before; }, 1500));
        EXPECT_EQ(manager->battery(), 67);
        EXPECT_EQ(manager->talkRange(), 1);
        EXPECT_EQ(manager->lineEndGap(), 100);
        manager->comms()->setPollInterval(5);
        runEventsFor(150);
        EXPECT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), before + 1);
    }
}

// Change events end to end: with a monitor interval and a link poll of a minute, a microphone plugged
// in is served and its summary taken, a split reply counts once its line has ended, and unplugging is
// seen.
TEST_F(DeviceMgrTest, PlugInToSummaryAndUnplugGoByEventsAlone) {
    monitor->setChangeEvents(true);
    monitor->setPassInterval(60000);
    manager->comms()->setReadOnArrival(true);
    manager->comms()->setPollInterval(60000);
    manager->setLineEndGap(60000);
    const unsigned passes = monitor->completedPasses();
    ASSERT_TRUE(waitUntil([&] { return monitor->completedPasses() > passes; })); // in its long wait now
    PtyPair pty;
    plugAndConnect(pty);
    pty.write("summary=Ev,HM9,2.0,1,2,");
    ASSERT_TRUE(waitUntil([&] { return manager->comms()->receivedBytes() >= 23; }, 5000));
    EXPECT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), 0);
    pty.write("3,85\r\n");
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceSummaryReceived")) == 1; }, 5000));
    EXPECT_EQ(manager->name(), QStringLiteral("Ev"));
    EXPECT_EQ(manager->battery(), 85);
    bus.unplug(7);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }, 5000));
    EXPECT_FALSE(manager->comms()->isConnected());
}

TEST_F(DeviceMgrTest, TwoRepliesInOneChunkOnlyTheOneOfTheTagCounts) {
    PtyPair pty;
    plugAndConnect(pty);
    answerSummary(pty);
    Recorder op;
    ASSERT_TRUE(manager->SetTalkRangeAsync(1, &op));
    deliver(pty, "summary=Z,Z,9.9,1,1,1,1\r\nCoverage = 1\r\n");
    EXPECT_EQ(op.events, QStringList{QStringLiteral("asyncOperationCompleted(1,true)")});
    EXPECT_EQ(manager->talkRange(), 1);
    EXPECT_EQ(manager->name(), QStringLiteral("Front Desk")); // the summary was not taken
    EXPECT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), 1);
}

TEST_F(DeviceMgrTest, BufferIsEmptiedBeforeItWouldPass2048Bytes) {
    // Called directly so that the chunk sizes are exact.
    const QByteArray noise(2000, 'x');
    QByteArray reply = "summary=" + QByteArray(76, 'N') + ",B,1.0,1,2,3,4\r\n";
    ASSERT_EQ(reply.size(), 100);
    manager->commsResponseData(noise.constData(), static_cast<int>(noise.size()), TDeviceManager::tagSummary);
    manager->commsResponseData(reply.constData(), static_cast<int>(reply.size()), TDeviceManager::tagSummary);
    EXPECT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), 1) << "the noise before the reply was dropped";

    // Below the limit the noise stays, and a reply behind it on the same line is not found.
    const QByteArray less(1000, 'x');
    manager->commsResponseData(less.constData(), static_cast<int>(less.size()), TDeviceManager::tagSummary);
    manager->commsResponseData(reply.constData(), static_cast<int>(reply.size()), TDeviceManager::tagSummary);
    EXPECT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), 1);
}

TEST_F(DeviceMgrTest, CallForHelpSplitOverChunksAndNotAfterOtherBytes) {
    PtyPair pty;
    plugAndConnect(pty, 6);
    const QByteArray help = TDeviceManager::callForHelpMessage();
    ASSERT_EQ(help.size(), 46);
    deliver(pty, help.left(30));
    EXPECT_EQ(rec.count(QStringLiteral("brickedDeviceConnected(6)")), 0);
    deliver(pty, help.mid(30));
    EXPECT_EQ(rec.count(QStringLiteral("brickedDeviceConnected(6)")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("D Device Manager: Got Call for Help.")));

    // After other bytes in the buffer it is not a call for help.
    bus.unplug(6);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    PtyPair other;
    plugAndConnect(other, 9);
    deliver(other, "hello");
    deliver(other, help);
    EXPECT_EQ(rec.count(QStringLiteral("brickedDeviceConnected(9)")), 0);
}

// A microphone sending noise delivers hundreds of chunks a second, and each wrote a debug line that is
// on by default: megabytes of log in seconds. One line per interval counts the others.
TEST_F(DeviceMgrTest, ANoisyLinkLogsItsResponsesOncePerInterval) {
    manager->setResponseLogInterval(60000);
    const QByteArray noise = "\x01\x7f noise";
    for (int i = 0; i < 50; ++i)
        manager->commsResponseData(noise.constData(), static_cast<int>(noise.size()),
                                   TDeviceManager::tagSummary);
    manager->setResponseLogInterval(0);
    manager->commsResponseData(noise.constData(), static_cast<int>(noise.size()), TDeviceManager::tagSummary);
    ASSERT_TRUE(waitUntil([&] {
        return log.count(QStringLiteral(
                   "D Device Manager: Process response. 49 more since the last such line.")) == 1;
    }));
    EXPECT_EQ(processed(), 1);
}

TEST_F(DeviceMgrTest, ChunksWhileSuspendedAreIgnored) {
    manager->Suspend();
    const QByteArray reply = "summary=A,B,1.0,1,2,3,4\r\n";
    manager->commsResponseData(reply.constData(), static_cast<int>(reply.size()), TDeviceManager::tagSummary);
    EXPECT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), 0);
    EXPECT_EQ(processed(), 0);
}

// A close while a reply's listener runs a message box stops the manager from inside the link's own
// read; the link must outlive that read (the sanitizer build sees a use after free otherwise).
TEST_F(DeviceMgrTest, StopFromInsideAReplyListener) {
    PtyPair pty;
    plugAndConnect(pty);
    rec.onEvent = [&](const QString& e) {
        if (e == QStringLiteral("deviceSummaryReceived"))
            manager->Stop();
    };
    pty.write(summaryReply + "Name=ignored\r\n");
    ASSERT_TRUE(waitUntil([&] { return manager->comms() == nullptr; }));
    runEventsFor(30);
    EXPECT_EQ(rec.count(QStringLiteral("deviceSummaryReceived")), 1);
    EXPECT_EQ(manager->name(), QStringLiteral("Front Desk"));
}

TEST_F(DeviceMgrTest, ThrowingListeners) {
    struct Throwing : IDeviceManagerConnectionListener, IDeviceManagerListener {
        void deviceConnected(bool) override { throw std::runtime_error("window gone"); }
        void deviceConnectedWithError() override {}
        void deviceRemoved() override {}
        void deviceInfoChanged() override { throw std::runtime_error("label broke"); }
        void deviceSummaryReceived() override {}
    } throwing;
    Recorder after;
    manager->removeConnectionListener(&rec);
    manager->addConnectionListener(&throwing);
    manager->addConnectionListener(&after);
    PtyPair pty;
    bus.plugMic(7, pty.slavePath);
    ASSERT_TRUE(pty.waitForReceived("summary\r"));
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("E Exception notifyListenersDeviceConnected: window gone")); }));
    EXPECT_TRUE(after.events.isEmpty()) << "listeners after the one that raised miss the notification";

    // Value notifications pass a listener's exception to the caller.
    manager->removeListener(&rec);
    manager->addListener(&throwing);
    EXPECT_THROW(manager->setName(QStringLiteral("n")), std::runtime_error);
    manager->Stop(); // before the listeners of this scope go
}

TEST_F(DeviceMgrTest, ListenerRemovingItselfInsideItsNotification) {
    struct SelfRemoving : Recorder {
        TDeviceManager* manager = nullptr;
        void deviceRemoved() override {
            Recorder::deviceRemoved();
            manager->removeConnectionListener(this);
        }
    } self;
    self.manager = manager.get();
    Recorder last;
    manager->removeConnectionListener(&rec);
    manager->addConnectionListener(&self);
    manager->addConnectionListener(&last);
    manager->Suspend();
    manager->Resume(); // notifies deviceRemoved
    EXPECT_EQ(self.count(QStringLiteral("deviceRemoved")), 1);
    EXPECT_EQ(last.count(QStringLiteral("deviceRemoved")), 1);
    manager->Suspend();
    manager->Resume();
    EXPECT_EQ(self.count(QStringLiteral("deviceRemoved")), 1);
    EXPECT_EQ(last.count(QStringLiteral("deviceRemoved")), 2);
    manager->Stop(); // before the listeners of this scope go
}

TEST_F(DeviceMgrTest, StopEndsTheMonitorAndSilencesEverything) {
    manager->setPollInterval(20);
    manager->setResponseTimeout(20);
    PtyPair pty;
    plugAndConnect(pty);
    manager->Stop();
    EXPECT_TRUE(monitor->isFinished());
    EXPECT_EQ(manager->comms(), nullptr);
    bus.plugMic(8, QStringLiteral("/dev/null"));
    runEventsFor(80); // timers would have fired by now
    EXPECT_EQ(rec.count(QStringLiteral("deviceConnectedWithError")), 0);
    EXPECT_FALSE(manager->SetTalkRangeAsync(1, &rec));
}

// The update check reads these two from its worker thread while the main thread changes them.
TEST_F(DeviceMgrTest, ConnectionAndVersionReadsFromAnotherThread) {
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            (void)manager->isDeviceConnected();
            const THLVersionNumber v = manager->currentFirmwareVersion();
            EXPECT_TRUE(v.equalTo(THLVersionNumber()) || v.equalTo(THLVersionNumber(1, 2, 3, 4)) ||
                        v.equalTo(THLVersionNumber(1, 0, 0, 0)));
            ++reads;
        }
    });
    QDeadlineTimer deadline(3000);
    for (int i = 0; (i < 200 || reads.load() < 1000) && !deadline.hasExpired(); ++i) {
        manager->setFirmwareVersion(i % 2 ? QStringLiteral("1.2.3.4") : QStringLiteral("1.0"));
        manager->setFirmwareVersion(QString());
    }
    done = true;
    reader.join();
    EXPECT_GE(reads.load(), 1000);
}

// A microphone that floods noise: what the link buffers stays bounded and the main thread keeps
// serving its events. (The 30-second run and the 100 ms figure are in bench/device.)
TEST_F(DeviceMgrTest, NoiseFloodKeepsMemoryBoundedAndTheLoopResponsive) {
    FakeMicrophone mic;
    bus.plugMic(7, mic.devicePath());
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceSummaryReceived")) == 1; }));
    const long before = residentKiB();
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    mic.startFlood();
    runEventsFor(1500);
    mic.stopFlood();
    EXPECT_GT(mic.floodedBytes(), 4096);
    EXPECT_GT(ticks, 20) << "timers starved by the flood";
#ifndef __SANITIZE_ADDRESS__
    // Not under ASan: its quarantine keeps freed blocks resident, so the figure says nothing there.
    EXPECT_LT(residentKiB() - before, 16 * 1024);
#else
    (void)before;
#endif
    EXPECT_TRUE(manager->isDeviceConnected());

    bus.unplug(7);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    EXPECT_FALSE(manager->isDeviceConnected());
    EXPECT_FALSE(manager->comms()->isConnected());
}

// The port vanishes under an open link (the device end goes first, its bus entry a moment later).
TEST_F(DeviceMgrTest, PortDisappearingWhileOpenIsLoggedAndRemovalReturnsToIdle) {
    auto pty = std::make_unique<PtyPair>();
    plugAndConnect(*pty);
    answerSummary(*pty);
    pty.reset();
    ASSERT_TRUE(waitUntil([&] { return !manager->comms()->isConnected(); }));
    EXPECT_TRUE(log.anyStartsWith(QStringLiteral("E Serial port lost: ")));
    Recorder op;
    EXPECT_FALSE(manager->SetTalkRangeAsync(3, &op));
    EXPECT_EQ(op.events, QStringList{QStringLiteral("asyncOperationCompleted(1,false)")});
    bus.unplug(7);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    EXPECT_FALSE(manager->isDeviceConnected());
}

// ---- ports that are not ready when they appear ----

// A port that refuses for a moment after it appeared (access rules, another program's probing) is
// tried again until it opens. Meanwhile the microphone is current, nothing is sent and nobody is told;
// then it is connected as usual, without an error.
TEST_F(DeviceMgrTest, PortRefusedForAMomentIsTriedAgainUntilItOpens) {
    manager->setOpenRetryInterval(50);
    manager->setOpenRetryPeriod(3000);
    for (const char* error : {"EACCES", "EBUSY", "EAGAIN"}) {
        SCOPED_TRACE(error);
        rec.events.clear();
        PtyPair pty;
        bus.plugRefusingMic(7, pty.slavePath, QString::fromLatin1(error));
        ASSERT_TRUE(waitUntil([&] { return manager->isRetryingOpen(); }));
        bool quietWhileRefused = false;
        QTimer::singleShot(600, [&] {
            pty.readAvailable();
            quietWhileRefused = pty.received.isEmpty() && rec.events.isEmpty() &&
                                manager->isDeviceConnected() && manager->isRetryingOpen() &&
                                !manager->comms()->isConnected();
            bus.setOpenError(7, QString());
        });
        ASSERT_TRUE(pty.waitForReceived("summary\r"));
        EXPECT_TRUE(quietWhileRefused);
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnected(false)")) == 1; }));
        EXPECT_FALSE(manager->isRetryingOpen());
        EXPECT_EQ(manager->openFailureCause(), TDeviceManager::TOpenFailureCause::None);
        answerSummary(pty);
        EXPECT_EQ(rec.events,
                  (QStringList{QStringLiteral("deviceConnected(false)"), QStringLiteral("deviceInfoChanged"),
                               QStringLiteral("deviceSummaryReceived")}));
        bus.unplug(7);
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    }
    const QStringList lines = log.lines();
    EXPECT_EQ(lines.count(QStringLiteral(
                  "D Device Manager: Port not ready (no access); trying again every 50 ms for up "
                  "to 3000 ms.")),
              1);
    EXPECT_EQ(lines.count(
                  QStringLiteral("D Device Manager: Port not ready (in use); trying again every 50 ms for up "
                                 "to 3000 ms.")),
              2);
    EXPECT_EQ(lines.filter(QStringLiteral("D Device Manager: Port opened at attempt ")).size(), 3);
    // One error line per microphone, not one per attempt.
    EXPECT_EQ(lines.filter(QStringLiteral("E Cannot open serial port. Windows Last Error: ")).size(), 3);
}

// A port that keeps refusing is reported once the retries are over, with its cause: no access, or in
// use, naming the program that holds it where the system tells.
TEST_F(DeviceMgrTest, PortThatKeepsRefusingIsReportedWithItsCause) {
    manager->setOpenRetryInterval(20);
    manager->setOpenRetryPeriod(200);
    struct Case {
        const char* error;
        TDeviceManager::TOpenFailureCause cause;
        bool holder;
    };
    for (const Case& c : {Case{"EACCES", TDeviceManager::TOpenFailureCause::NoAccess, false},
                          Case{"EBUSY", TDeviceManager::TOpenFailureCause::Busy, true},
                          Case{"EAGAIN", TDeviceManager::TOpenFailureCause::Busy, false}}) {
        SCOPED_TRACE(c.error);
        rec.events.clear();
        PtyPair pty;
        QProcess holder;
        if (c.holder) {
            holder.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("exec sleep 30 3<>\"$0\""), pty.slavePath});
            ASSERT_TRUE(holder.waitForStarted());
            ASSERT_TRUE(waitUntil([&] {
                const auto holders = findPortHolders(pty.slavePath);
                return !holders.empty() && holders[0].name == QStringLiteral("sleep");
            }));
        }
        bus.plugRefusingMic(7, pty.slavePath, QString::fromLatin1(c.error));
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnectedWithError")) == 1; }));
        EXPECT_EQ(rec.events, QStringList{QStringLiteral("deviceConnectedWithError")});
        EXPECT_TRUE(manager->isDeviceConnected());
        EXPECT_FALSE(manager->isRetryingOpen());
        EXPECT_FALSE(manager->isPolling());
        EXPECT_FALSE(manager->isAwaitingSummary());
        const auto failure = manager->openFailure();
        EXPECT_EQ(failure.cause, c.cause);
        EXPECT_EQ(failure.devicePath, pty.slavePath);
        EXPECT_EQ(failure.holders,
                  c.holder ? QStringLiteral("sleep (process ") + QString::number(holder.processId()) + u')'
                           : QString());
        runEventsFor(60);
        EXPECT_TRUE(pty.readAvailable().isEmpty());
        EXPECT_EQ(rec.count(QStringLiteral("deviceConnectedWithError")), 1);

        bus.unplug(7);
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
        EXPECT_EQ(manager->openFailureCause(), TDeviceManager::TOpenFailureCause::None);
        if (c.holder) {
            holder.kill();
            holder.waitForFinished();
        }
    }
    EXPECT_EQ(log.lines().filter(QStringLiteral("D Device Manager: Port still not open after ")).size(), 3);
}

// Unplugging, suspending or stopping during the retries ends them: nothing is reported afterwards, and
// the next microphone starts afresh.
TEST_F(DeviceMgrTest, RetriesEndWithTheMicrophoneOrTheManagersWork) {
    manager->setOpenRetryInterval(20);
    // Long enough never to run out here, however busy the machine: what ends the retries must be the
    // unplug, the suspend or the stop.
    manager->setOpenRetryPeriod(60000);
    PtyPair pty;
    bus.plugRefusingMic(7, pty.slavePath, QStringLiteral("EBUSY"));
    ASSERT_TRUE(waitUntil([&] { return manager->isRetryingOpen(); }));
    runEventsFor(50);
    bus.unplug(7);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    EXPECT_FALSE(manager->isRetryingOpen());
    EXPECT_FALSE(manager->isDeviceConnected());
    const int attempts = log.count(QStringLiteral("D Serial connecting to port: 7"));
    runEventsFor(400);
    EXPECT_EQ(log.count(QStringLiteral("D Serial connecting to port: 7")), attempts);
    EXPECT_EQ(rec.events, QStringList{QStringLiteral("deviceRemoved")});
    EXPECT_TRUE(log.contains(
        QStringLiteral("D Device Manager: Removed while its port was being tried; no more attempts.")));

    bus.plugRefusingMic(7, pty.slavePath, QStringLiteral("EACCES"));
    ASSERT_TRUE(waitUntil([&] { return manager->isRetryingOpen(); }));
    manager->Suspend();
    runEventsFor(400);
    EXPECT_FALSE(manager->isRetryingOpen());
    EXPECT_EQ(rec.count(QStringLiteral("deviceConnectedWithError")), 0);
    EXPECT_FALSE(manager->comms()->isConnected());

    bus.setOpenError(7, QString());
    manager->Resume();
    ASSERT_TRUE(pty.waitForReceived("summary\r"));
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnected(false)")) == 1; }));

    // Unplugged first: a pass between the two steps would otherwise see two microphones at once.
    PtyPair second;
    bus.unplug(7);
    bus.plugRefusingMic(8, second.slavePath, QStringLiteral("EBUSY"));
    ASSERT_TRUE(waitUntil([&] { return manager->isRetryingOpen(); }));
    manager->Stop();
    runEventsFor(400);
    EXPECT_EQ(rec.count(QStringLiteral("deviceConnectedWithError")), 0);
}

// A node that is gone at a retry is a microphone on its way out: the retries go on until the monitor
// reports the removal, and no error page flashes up in between.
TEST_F(DeviceMgrTest, NodeGoneDuringTheRetriesIsNoError) {
    manager->setOpenRetryInterval(20);
    manager->setOpenRetryPeriod(60000);
    bus.plugRefusingMic(7, QStringLiteral("/nonexistent/ttyACM7"), QStringLiteral("EBUSY"));
    ASSERT_TRUE(waitUntil([&] { return manager->isRetryingOpen(); }));
    bus.setOpenError(7, QString()); // the next attempts reach the missing node: ENOENT
    const int attempts = log.count(QStringLiteral("D Serial connecting to port: 7"));
    ASSERT_TRUE(waitUntil(
        [&] { return log.count(QStringLiteral("D Serial connecting to port: 7")) >= attempts + 3; }));
    EXPECT_TRUE(manager->isRetryingOpen());
    EXPECT_EQ(rec.count(QStringLiteral("deviceConnectedWithError")), 0);
    bus.unplug(7);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
    EXPECT_EQ(rec.events, QStringList{QStringLiteral("deviceRemoved")});
}

// ---- several microphones ----

// Unplugging microphones until one is left serves that one without a replug, whichever went first:
// the one served all along is asked for a fresh summary, another one is connected. While two remain,
// nobody is asked anything.
TEST_F(DeviceMgrTest, TheOneMicrophoneLeftOfSeveralIsServed) {
    std::array<int, 3> order{3, 4, 5};
    do {
        SCOPED_TRACE(QStringLiteral("unplugged in the order %1 %2 %3")
                         .arg(order[0])
                         .arg(order[1])
                         .arg(order[2])
                         .toStdString());
        rec.events.clear();
        std::map<int, std::unique_ptr<PtyPair>> ptys;
        for (int port : {3, 4, 5})
            ptys[port] = std::make_unique<PtyPair>();
        plugAndConnect(*ptys[3], 3);
        answerSummary(*ptys[3]);
        bus.plugMic(4, ptys[4]->slavePath);
        bus.plugMic(5, ptys[5]->slavePath, QStringLiteral("PID_5088"));
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnectedWithError")) == 2; }));
        for (auto& [port, pty] : ptys) {
            pty->readAvailable();
            pty->received.clear();
        }

        bus.unplug(order[0]);
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 1; }));
        runEventsFor(40);
        if (order[0] == 3) {
            EXPECT_EQ(manager->currentDevice(), nullptr);
        } else {
            ASSERT_NE(manager->currentDevice(), nullptr);
            EXPECT_EQ(manager->currentDevice()->portNumber(), 3);
        }
        for (auto& [port, pty] : ptys)
            EXPECT_TRUE(pty->readAvailable().isEmpty()) << "COM" << port;
        EXPECT_EQ(rec.count(QStringLiteral("deviceConnected(false)")), 1);

        bus.unplug(order[1]);
        const int left = order[2];
        ASSERT_TRUE(ptys[left]->waitForReceived("summary\r"));
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnected(false)")) == 2; }));
        ASSERT_NE(manager->currentDevice(), nullptr);
        EXPECT_EQ(manager->currentDevice()->portNumber(), left);
        EXPECT_EQ(manager->numConnectedMics(), 1);
        answerSummary(*ptys[left]);
        runEventsFor(30);
        for (auto& [port, pty] : ptys) {
            pty->readAvailable();
            EXPECT_EQ(pty->received, port == left ? QByteArray("summary\r") : QByteArray()) << "COM" << port;
        }
        EXPECT_EQ(rec.count(QStringLiteral("deviceRemoved")), 2);

        bus.unplug(left);
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 3; }));
        EXPECT_EQ(manager->currentDevice(), nullptr);
    } while (std::next_permutation(order.begin(), order.end()));
}

// Two of three going in the same pass: the one left is asked once, not once per removal.
TEST_F(DeviceMgrTest, TwoRemovalsInOnePassServeTheOneLeftOnce) {
    monitor->setPassInterval(150);
    PtyPair first, second, third;
    plugAndConnect(first, 3);
    answerSummary(first);
    bus.plugMic(4, second.slavePath);
    bus.plugMic(5, third.slavePath);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnectedWithError")) == 2; }));
    first.received.clear();
    bus.unplug(4);
    bus.unplug(5);
    ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 2; }));
    ASSERT_TRUE(first.waitForReceived("summary\r"));
    runEventsFor(100);
    first.readAvailable();
    EXPECT_EQ(first.received, QByteArray("summary\r"));
    EXPECT_EQ(rec.count(QStringLiteral("deviceConnected(false)")), 2);
}

// The served one going in the same pass as another, whichever removal is told first: the one left is
// served, once.
TEST_F(DeviceMgrTest, TheServedOneGoingInOnePassWithAnotherServesTheOneLeft) {
    monitor->setPassInterval(150);
    for (const int alsoGone : {4, 5}) {
        SCOPED_TRACE(QStringLiteral("COM3 and COM%1 unplugged").arg(alsoGone).toStdString());
        rec.events.clear();
        std::map<int, std::unique_ptr<PtyPair>> ptys;
        for (int port : {3, 4, 5})
            ptys[port] = std::make_unique<PtyPair>();
        plugAndConnect(*ptys[3], 3);
        answerSummary(*ptys[3]);
        bus.plugMic(4, ptys[4]->slavePath);
        bus.plugMic(5, ptys[5]->slavePath, QStringLiteral("PID_5088"));
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceConnectedWithError")) == 2; }));

        bus.unplug(3);
        bus.unplug(alsoGone);
        const int left = alsoGone == 4 ? 5 : 4;
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 2; }));
        ASSERT_TRUE(ptys[left]->waitForReceived("summary\r", 2000));
        ASSERT_NE(manager->currentDevice(), nullptr);
        EXPECT_EQ(manager->currentDevice()->portNumber(), left);
        answerSummary(*ptys[left]);
        runEventsFor(100);
        ptys[left]->readAvailable();
        EXPECT_EQ(ptys[left]->received, QByteArray("summary\r"));
        EXPECT_EQ(rec.count(QStringLiteral("deviceConnected(false)")), 2);

        bus.unplug(left);
        ASSERT_TRUE(waitUntil([&] { return rec.count(QStringLiteral("deviceRemoved")) == 3; }));
        EXPECT_EQ(manager->currentDevice(), nullptr);
    }
}
