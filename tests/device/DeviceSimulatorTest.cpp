// The device manager against the microphone simulator (in-process), over the virtual bus and real
// pseudo-terminals, with shortened intervals.
#include "DeviceMgr.h"
#include "DeviceTestSupport.h"
#include "SimulatedMicrophone.h"
#include "VirtualBusPortSource.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keeps each callback as a line of text in one list, so a test can compare the order across
// interfaces and count repeats. SetUp registers the object for three of the roles; the
// asynchronous operation role is taken per call, by passing &events to the Set... and Restore...
// methods.
class Events : public IDeviceManagerListener,
               public IDeviceManagerConnectionListener,
               public IDeviceBrickedDeviceConnectedListener,
               public IDeviceManagerDeviceAsyncOperationListener {
public:
    void deviceInfoChanged() override { events << QStringLiteral("deviceInfoChanged"); }
    void deviceSummaryReceived() override { events << QStringLiteral("deviceSummaryReceived"); }
    void deviceConnected(bool q) override { events << (q ? QStringLiteral("deviceConnected(true)") : QStringLiteral("deviceConnected(false)")); }
    void deviceConnectedWithError() override { events << QStringLiteral("deviceConnectedWithError"); }
    void deviceRemoved() override { events << QStringLiteral("deviceRemoved"); }
    void brickedDeviceConnected(int port) override { events << QStringLiteral("bricked(%1)").arg(port); }
    void asyncOperationCompleted(int tag, bool ok) override {
        events << QStringLiteral("completed(%1,%2)").arg(tag).arg(ok ? QStringLiteral("true") : QStringLiteral("false"));
    }
    int count(const QString& e) const { return static_cast<int>(events.count(e)); }
    QStringList events;
};

class DeviceSimulatorTest : public ::testing::Test {
protected:
    // Monitor and manager share one port source, which reads the test's own bus folder. Intervals
    // and listeners are set before Start, so the first connection is already recorded. No
    // microphone is on the bus yet; each test adds it through startMic.
    void SetUp() override {
        source = std::make_shared<TVirtualBusPortSource>(bus.path());
        monitor = std::make_unique<TUSBSerialDeviceMonitor>(source);
        monitor->setPassInterval(20);
        manager = std::make_unique<TDeviceManager>(*monitor, source);
        manager->setResponseTimeout(300);
        // Every chunk's "Process response." line is counted here.
        manager->setResponseLogInterval(0);
        manager->comms()->setPollInterval(10);
        manager->addListener(&events);
        manager->addConnectionListener(&events);
        manager->addBrickedListener(&events);
        manager->Start();
    }
    // The manager stops while the simulator still exists, so taking the simulator away is not part
    // of what the test observes.
    void TearDown() override {
        manager->Stop();
        mic.reset();
    }
    // adjust runs after the fixture's values are filled in and before the simulator is built, so a
    // test can override any of them or add faults. The returned reference points into mic and is
    // valid until mic is reset or replaced.
    SimulatedMicrophone& startMic(const std::function<void(SimulatedMicrophone::Config&)>& adjust = {}) {
        SimulatedMicrophone::Config config;
        config.busFolder = bus.path();
        config.port = 7;
        config.stateFile = state.filePath(QStringLiteral("mic.state"));
        if (adjust)
            adjust(config);
        mic = std::make_unique<SimulatedMicrophone>(config);
        QString error;
        // ASSERT_TRUE cannot be used here, as it needs a function that returns void. A failed
        // start is reported and the test goes on.
        EXPECT_TRUE(mic->start(&error)) << error.toStdString();
        return *mic;
    }
    // Counts from the start of the test, not from the previous call: an event already recorded
    // satisfies it at once. To wait for a repeat, pass the total, as with times = 2 for a second
    // summary.
    bool waitFor(const QString& event, int times = 1) {
        return waitUntil([&] { return events.count(event) >= times; });
    }

    // Members are destroyed from the bottom up, so the order matters: the manager goes before the
    // monitor it holds by reference, and log, which opens and closes the logger, outlives the
    // rest.
    LogView log;
    TestBus bus;
    QTemporaryDir state;
    std::shared_ptr<TVirtualBusPortSource> source;
    std::unique_ptr<TUSBSerialDeviceMonitor> monitor;
    std::unique_ptr<TDeviceManager> manager;
    Events events;
    std::unique_ptr<SimulatedMicrophone> mic;
};

} // namespace

// Each setting is checked through the simulator (it arrived) or the manager (its own copy
// follows), mostly both. The operation tags count up from 0, so the four calls complete as 0, 1, 2
// and 3; a call added in between shifts the later ones.
TEST_F(DeviceSimulatorTest, PlugInThenEverySettingReachesTheMicrophone) {
    SimulatedMicrophone& sim = startMic();
    ASSERT_TRUE(waitFor(QStringLiteral("deviceSummaryReceived")));
    // Only the first three events are compared, in exact order.
    EXPECT_EQ(events.events.mid(0, 3), (QStringList{QStringLiteral("deviceConnected(false)"), QStringLiteral("deviceInfoChanged"),
                                                    QStringLiteral("deviceSummaryReceived")}));
    EXPECT_EQ(manager->name(), sim.values().name);
    EXPECT_EQ(manager->serialNumber(), sim.values().serialNumber);
    EXPECT_EQ(manager->firmwareVersion(), sim.values().firmwareVersion);
    EXPECT_EQ(manager->battery(), sim.values().battery);
    EXPECT_EQ(manager->currentDevice()->portNumber(), 7);

    ASSERT_TRUE(manager->SetDeviceNameAsync(QStringLiteral("Room 5"), &events));
    ASSERT_TRUE(waitFor(QStringLiteral("completed(0,true)")));
    EXPECT_EQ(sim.values().name, QStringLiteral("Room 5"));
    EXPECT_EQ(manager->name(), QStringLiteral("Room 5"));

    ASSERT_TRUE(manager->SetTalkRangeAsync(5, &events));
    ASSERT_TRUE(waitFor(QStringLiteral("completed(1,true)")));
    EXPECT_EQ(sim.values().talkRange, 5);
    EXPECT_EQ(manager->talkRange(), 5);

    ASSERT_TRUE(manager->SetChannelsAsync(12, 14, &events));
    ASSERT_TRUE(waitFor(QStringLiteral("completed(2,true)")));
    EXPECT_EQ(sim.values().channel1, 12);
    EXPECT_EQ(manager->channel2(), 14);

    ASSERT_TRUE(manager->RestoreDefaultsAsync(&events));
    ASSERT_TRUE(waitFor(QStringLiteral("completed(3,true)")));
    // Plugging in already recorded one summary, so the second one is awaited before the manager's
    // values are compared with the defaults.
    ASSERT_TRUE(waitFor(QStringLiteral("deviceSummaryReceived"), 2));
    EXPECT_EQ(manager->talkRange(), SimulatedMicrophone::Config().defaults.talkRange);
    EXPECT_EQ(manager->name(), SimulatedMicrophone::Config().defaults.name);
}

// Replies come in pieces of 3 and 5 bytes, with gaps longer than the poll interval of 10 from
// SetUp, so one read seldom holds a whole reply.
TEST_F(DeviceSimulatorTest, RepliesSplitIntoSmallChunksAreGathered) {
    SimulatedMicrophone& sim = startMic([](SimulatedMicrophone::Config& c) {
        c.faults.chunkSizes = {3, 5};
        c.faults.chunkGapMs = 15;
    });
    ASSERT_TRUE(waitFor(QStringLiteral("deviceSummaryReceived")));
    EXPECT_EQ(manager->serialNumber(), sim.values().serialNumber);
    // Proves that the reply really came in pieces; without it the test would also pass on an
    // unsplit one.
    EXPECT_GT(log.count(QStringLiteral("D Device Manager: Process response.")), 3);
}

TEST_F(DeviceSimulatorTest, MicrophoneThatNeedsAnUpdateCallsForHelp) {
    startMic([](SimulatedMicrophone::Config& c) { c.needsUpdate = true; });
    ASSERT_TRUE(waitFor(QStringLiteral("bricked(7)")));
    EXPECT_TRUE(log.contains(QStringLiteral("D Device Manager: Got Call for Help.")));
}

// A microphone that is present but never answers ends in deviceConnectedWithError once the
// response timeout runs out, with no summary. The same simulator is then unplugged, cured and
// plugged in again.
TEST_F(DeviceSimulatorTest, SilentMicrophoneThenUnplugAndReplug) {
    SimulatedMicrophone& sim = startMic([](SimulatedMicrophone::Config& c) { c.faults.silent = true; });
    ASSERT_TRUE(waitFor(QStringLiteral("deviceConnectedWithError")));
    EXPECT_EQ(events.count(QStringLiteral("deviceSummaryReceived")), 0);
    sim.unplug();
    ASSERT_TRUE(waitFor(QStringLiteral("deviceRemoved")));
    EXPECT_FALSE(manager->isDeviceConnected());
    // The fault is switched off while unplugged, so the very first request after the replug gets
    // an answer.
    ASSERT_TRUE(sim.execute(QStringLiteral("silent off")));
    ASSERT_TRUE(sim.plug());
    ASSERT_TRUE(waitFor(QStringLiteral("deviceSummaryReceived")));
    EXPECT_TRUE(manager->isDeviceConnected());
}
