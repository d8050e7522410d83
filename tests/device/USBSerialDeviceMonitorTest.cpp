#include "DeviceTestSupport.h"
#include "USBSerialDeviceMonitor.h"
#include "VirtualBusPortSource.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

struct Event {
    QString kind; // "added" / "removed"
    QString description;
    bool onMainThread;
};

class RecordingListener : public IUSBSerialDeviceEventListener {
public:
    void usbDeviceAdded(const TUSBSerialDeviceInfo& device) override { record(QStringLiteral("added"), device); }
    void usbDeviceRemoved(const TUSBSerialDeviceInfo& device) override { record(QStringLiteral("removed"), device); }
    int count(const QString& kind) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.kind == kind; }));
    }
    std::vector<Event> events;
    // Runs inside each notification, after it is recorded.
    std::function<void()> during;

private:
    void record(const QString& kind, const TUSBSerialDeviceInfo& device) {
        events.push_back({kind, device.description(), QThread::currentThread() == QCoreApplication::instance()->thread()});
        if (during)
            during();
    }
};

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        TLogger::enable(LogTypes::USBDeviceConnected, true);
        TLogger::enable(LogTypes::USBDeviceRemoved, true);
    }
    void start() {
        monitor = std::make_unique<TUSBSerialDeviceMonitor>(std::make_shared<TVirtualBusPortSource>(bus.path()));
        monitor->setPassInterval(10);
        monitor->Start();
    }
    void TearDown() override {
        if (monitor)
            monitor->terminateAndWait();
    }

    LogView log;
    TestBus bus;
    // Declared before the monitor: they outlive its thread, which may still be handing over a call.
    RecordingListener mic, twice, other, removedOne, kept;
    std::unique_ptr<TUSBSerialDeviceMonitor> monitor;
};

} // namespace

TEST_F(MonitorTest, PlugAndUnplugReachEveryMatchingRegistrationOnTheMainThread) {
    start();
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &mic);
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &twice);
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &twice);
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5088"), &other);

    bus.plug(7, QStringLiteral("USB\\VID_23DC&PID_5081\\HM0012345"), QStringLiteral("/dev/null"),
             QStringLiteral("Harlune Microphone (COM7)"));
    ASSERT_TRUE(waitUntil([&] { return mic.count(QStringLiteral("added")) == 1 && twice.count(QStringLiteral("added")) == 2; }));
    runEventsFor(60); // several more passes: nothing is reported twice
    EXPECT_EQ(mic.events.size(), 1u);
    EXPECT_EQ(twice.events.size(), 2u);
    EXPECT_TRUE(other.events.empty());
    EXPECT_TRUE(mic.events[0].onMainThread);
    EXPECT_EQ(mic.events[0].description, QStringLiteral("PID_5081, VID_23DC, 7, Harlune Microphone (COM7)"));
    EXPECT_EQ(monitor->numConnected(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081")), 1);
    EXPECT_EQ(monitor->numConnected(QStringLiteral("vid_23dc"), QStringLiteral("PID_5081")), 0);

    bus.unplug(7);
    ASSERT_TRUE(waitUntil([&] { return mic.count(QStringLiteral("removed")) == 1; }));
    EXPECT_EQ(monitor->numConnected(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081")), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("D USB. Device Added: PID_5081, VID_23DC, 7, Harlune Microphone (COM7)")));
    EXPECT_TRUE(log.contains(QStringLiteral("D USB. Device Removed: PID_5081, VID_23DC, 7, Harlune Microphone (COM7)")));
}

TEST_F(MonitorTest, NameChangeIsNotReportedButANumberChangeIsRemovalThenAddition) {
    start();
    // Both changes must land in one pass, which a pass on each change would split.
    monitor->setChangeEvents(false);
    monitor->addListener(QStringLiteral("VID_9180"), QStringLiteral("PID_5088"), &mic);
    bus.plug(3, QStringLiteral("USB\\VID_9180&PID_5088\\A"), QStringLiteral("/dev/null"), QStringLiteral("First"));
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 1; }));
    bus.plug(3, QStringLiteral("USB\\VID_9180&PID_5088\\A"), QStringLiteral("/dev/null"), QStringLiteral("Renamed"));
    runEventsFor(60);
    EXPECT_EQ(mic.events.size(), 1u);

    // Both changes land between two passes.
    bus.writeRaw(QStringLiteral("COM12.dev"), "PNPDeviceID=USB\\VID_9180&PID_5088\\A\nName=Moved\nDeviceID=COM12\nDevicePath=/dev/null\n");
    bus.unplug(3);
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() >= 3; }));
    runEventsFor(30);
    ASSERT_EQ(mic.events.size(), 3u);
    EXPECT_EQ(mic.events[1].kind, QStringLiteral("removed"));
    EXPECT_EQ(mic.events[2].kind, QStringLiteral("added"));
    EXPECT_EQ(mic.events[2].description, QStringLiteral("PID_5088, VID_9180, 12, Moved"));
}

TEST_F(MonitorTest, OnlyPlainUsbIdsWithAPortNumberCount) {
    struct Case {
        const char* pnp;
        const char* deviceId;
        bool counts;
    };
    const Case cases[] = {
        {"USB\\VID_23DC&PID_5081\\SN", "COM7", true},
        {"USB\\VID_23DC&PID_5081&MI_00\\SN", "COM7", false}, // interface of a composite device
        {"usb\\VID_23DC&PID_5081\\SN", "COM7", false},       // case-sensitive
        {"ACPI\\PNP0501\\1", "COM1", false},
        {"USB\\VID_23DC&PID_5081", "COM7", false}, // no backslash after the product part
        {"", "COM7", false},
        {"USB\\VID_23DC&PID_5081\\SN", "COM", false},
        {"USB\\VID_23DC&PID_5081\\SN", "COMx", false},
        {"USB\\VID_23DC&PID_5081\\SN", "COM-1", false},
        {"USB\\VID_23DC&PID_5081\\SN", "COM0", true},
        {"USB\\VID_23DC&PID_5081\\SN", "COM12", true},
    };
    for (const auto& c : cases) {
        QString vendor, product;
        const bool matches = TUSBSerialDeviceMonitor::parsePnpDeviceId(QString::fromLatin1(c.pnp), vendor, product);
        const bool counts = matches && TUSBSerialDeviceMonitor::portNumberFromDeviceId(QString::fromLatin1(c.deviceId)) >= 0;
        EXPECT_EQ(counts, c.counts) << c.pnp << " " << c.deviceId;
        if (c.counts) {
            EXPECT_EQ(vendor, QStringLiteral("VID_23DC"));
            EXPECT_EQ(product, QStringLiteral("PID_5081"));
        }
    }
    EXPECT_EQ(TUSBSerialDeviceMonitor::portNumberFromDeviceId(QStringLiteral("COM12")), 12);

    // And through a real pass: only the plain id is reported.
    start();
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &mic);
    bus.plug(2, QStringLiteral("USB\\VID_23DC&PID_5081&MI_00\\SN"), QStringLiteral("/dev/null"));
    bus.plug(4, QStringLiteral("USB\\VID_23DC&PID_5081\\SN"), QStringLiteral("/dev/null"));
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 1; }));
    runEventsFor(40);
    EXPECT_EQ(mic.events.size(), 1u);
    EXPECT_EQ(monitor->numConnected(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081")), 1);
}

TEST_F(MonitorTest, StopAndStartEnumeration) {
    start();
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &mic);
    bus.plugMic(5, QStringLiteral("/dev/null"));
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 1; }));

    monitor->stopEnumeration();
    EXPECT_EQ(monitor->numConnected(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081")), 0);
    bus.unplug(5);
    bus.plugMic(6, QStringLiteral("/dev/null"));
    runEventsFor(60);
    EXPECT_EQ(mic.events.size(), 1u); // stopping reports nothing, and no pass runs
    EXPECT_EQ(monitor->numConnected(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081")), 0);

    monitor->startEnumeration();
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 2; }));
    EXPECT_EQ(mic.events[1].kind, QStringLiteral("added"));
    EXPECT_TRUE(mic.events[1].description.contains(QStringLiteral(", 6, ")));

    // Ports already present are reported as added again after a restart.
    monitor->startEnumeration();
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 3; }));
    EXPECT_EQ(mic.events[2].kind, QStringLiteral("added"));
    // The bus folder and the listener go with this scope; the monitor must not outlive them.
    monitor->terminateAndWait();
}

// A restart while a listener already serves a port: the port is reported again, and when it leaves
// before the next pass its removal is reported all the same (the listener would otherwise keep a port
// that is gone, and take its return for a second device).
TEST_F(MonitorTest, RestartReportsKnownPortsAgainAndKeepsTheirRemoval) {
    start();
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &mic);
    bus.plugMic(5, QStringLiteral("/dev/null"));
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 1; }));
    monitor->startEnumeration();
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 2; }));
    EXPECT_EQ(mic.events[1].kind, QStringLiteral("added"));
    EXPECT_EQ(monitor->numConnected(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081")), 1);

    // The monitor thread waits for a notification to return: no pass runs between the restart and the
    // unplug made inside it.
    bool restarted = false;
    mic.during = [&] {
        if (restarted)
            return;
        restarted = true;
        monitor->startEnumeration();
        bus.unplug(5);
    };
    bus.plugMic(6, QStringLiteral("/dev/null"));
    ASSERT_TRUE(waitUntil([&] { return mic.count(QStringLiteral("removed")) == 1; }))
        << "events: " << mic.events.size();
    runEventsFor(40);
    std::vector<QString> seen;
    for (const Event& e : mic.events)
        seen.push_back(e.kind + (e.description.contains(QStringLiteral(", 5, ")) ? QStringLiteral(" 5")
                                                                                 : QStringLiteral(" 6")));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("added 5"), QStringLiteral("added 5"),
                                          QStringLiteral("added 6"), QStringLiteral("removed 5"),
                                          QStringLiteral("added 6")}));
    EXPECT_EQ(monitor->numConnected(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081")), 1);
    monitor->terminateAndWait();
}

TEST_F(MonitorTest, UnreachableSourceEndsTheThreadWithItsErrorLines) {
    monitor = std::make_unique<TUSBSerialDeviceMonitor>(
        std::make_shared<TVirtualBusPortSource>(bus.path() + QStringLiteral("/missing")));
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &mic);
    monitor->Start();
    ASSERT_TRUE(waitUntil([&] { return monitor->isFinished(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("E Could not initialise WMI for USB monitoring.")));
    EXPECT_TRUE(log.anyStartsWith(QStringLiteral("E TUSBSerialDeviceMonitor: virtual bus folder not found: ")));
    EXPECT_TRUE(mic.events.empty());
    EXPECT_EQ(monitor->numConnected(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081")), 0);
}

TEST_F(MonitorTest, FailingPassReportsEveryPortRemovedAndTheNextOneAddsThemAgain) {
    QTemporaryDir root;
    const QString busPath = root.filePath(QStringLiteral("bus"));
    ASSERT_TRUE(QDir().mkpath(busPath));
    monitor = std::make_unique<TUSBSerialDeviceMonitor>(std::make_shared<TVirtualBusPortSource>(busPath));
    monitor->setPassInterval(10);
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &mic);
    monitor->Start();
    auto plug = [&] {
        QFile f(busPath + QStringLiteral("/COM3.dev"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PNPDeviceID=USB\\VID_23DC&PID_5081\\S\nName=n\nDeviceID=COM3\nDevicePath=/dev/null\n");
    };
    plug();
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 1; }));
    ASSERT_TRUE(QDir(busPath).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 2; }));
    EXPECT_EQ(mic.events[1].kind, QStringLiteral("removed"));
    EXPECT_TRUE(log.anyStartsWith(QStringLiteral("E Exception in enumerateDevices: virtual bus folder not found")));
    ASSERT_TRUE(QDir().mkpath(busPath));
    plug();
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 3; }));
    EXPECT_EQ(mic.events[2].kind, QStringLiteral("added"));
    // The bus folder and the listener go with this scope; the monitor must not outlive them.
    monitor->terminateAndWait();
}

// Guards against a dead-lock: the monitor holds its listener lock while it waits for the main thread,
// and the main thread must still be able to end it or remove a listener.
TEST_F(MonitorTest, MainThreadServesAWaitingHandOverWhileItEndsTheThreadOrRemovesAListener) {
    start();
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &removedOne);
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &kept);
    bus.plugMic(9, QStringLiteral("/dev/null"));
    // Without running events: the monitor reaches its hand-over and waits there.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !log.writtenLineStartsWith(QStringLiteral("D USB. Device Added:")))
        QThread::msleep(2);
    monitor->removeListener(&removedOne);
    EXPECT_TRUE(removedOne.events.empty());
    ASSERT_TRUE(waitUntil([&] { return kept.events.size() == 1; }));

    bus.unplug(9);
    deadline.setRemainingTime(5000);
    while (!deadline.hasExpired() && !log.writtenLineStartsWith(QStringLiteral("D USB. Device Removed:")))
        QThread::msleep(2);
    monitor->terminateAndWait();
    EXPECT_TRUE(monitor->isFinished());
    EXPECT_EQ(kept.events.size(), 2u);
}

TEST_F(MonitorTest, ListenerThatThrowsIsLoggedAndTheMonitorGoesOn) {
    struct Throwing : IUSBSerialDeviceEventListener {
        void usbDeviceAdded(const TUSBSerialDeviceInfo&) override { throw std::runtime_error("listener broke"); }
        void usbDeviceRemoved(const TUSBSerialDeviceInfo&) override {}
    } throwing;
    RecordingListener after;
    start();
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &throwing);
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &after);
    bus.plugMic(1, QStringLiteral("/dev/null"));
    ASSERT_TRUE(waitUntil([&] { return after.events.size() == 1; }));
    EXPECT_TRUE(log.contains(QStringLiteral("E Exception in notifyDeviceAdded: listener broke")));
    monitor->terminateAndWait(); // before the listeners of this scope go
}

// With change events a pass runs as soon as the bus folder changes: with a fallback interval of a
// minute, plugging and unplugging are still seen at once. Without them the interval alone drives the
// passes, as before.
TEST_F(MonitorTest, ChangeEventsRunAPassWithoutWaitingForTheInterval) {
    const struct {
        bool events;
        int interval;
    } modes[] = {{true, 60000}, {false, 10}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.events ? "change events" : "polling");
        RecordingListener seen;
        monitor =
            std::make_unique<TUSBSerialDeviceMonitor>(std::make_shared<TVirtualBusPortSource>(bus.path()));
        monitor->setChangeEvents(mode.events);
        EXPECT_EQ(monitor->changeEvents(), mode.events);
        monitor->setPassInterval(mode.interval);
        monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &seen);
        monitor->Start();
        ASSERT_TRUE(waitUntil([&] { return monitor->completedPasses() >= 1; }));

        bus.plugMic(5, QStringLiteral("/dev/null")); // written through a temporary file and renamed
        ASSERT_TRUE(waitUntil([&] { return seen.count(QStringLiteral("added")) == 1; }, 5000));
        // A device file written in place is seen once it is complete.
        {
            QFile f(bus.path() + QStringLiteral("/COM6.dev"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("PNPDeviceID=USB\\VID_23DC&PID_5081\\SN6\nName=n\nDeviceID=COM6\nDevicePath=/dev/null\n");
        }
        ASSERT_TRUE(waitUntil([&] { return seen.count(QStringLiteral("added")) == 2; }, 5000));
        bus.unplug(5);
        ASSERT_TRUE(waitUntil([&] { return seen.count(QStringLiteral("removed")) == 1; }, 5000));
        bus.unplug(6);
        ASSERT_TRUE(waitUntil([&] { return seen.count(QStringLiteral("removed")) == 2; }, 5000));
        EXPECT_EQ(seen.events[2].kind, QStringLiteral("removed"));
        EXPECT_TRUE(seen.events[2].description.contains(QStringLiteral(", 5, ")));
        EXPECT_EQ(monitor->numConnected(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081")), 0);
        monitor->terminateAndWait(); // promptly, though the interval is a minute long
        monitor.reset();
    }
}

// Only device files wake the monitor: not the temporary files they are written through, nor anything
// else that lives in the bus folder (a simulator's control FIFO, notes).
TEST_F(MonitorTest, OnlyDeviceFilesInTheBusFolderCountAsChanges) {
    monitor = std::make_unique<TUSBSerialDeviceMonitor>(std::make_shared<TVirtualBusPortSource>(bus.path()));
    monitor->setChangeEvents(true);
    monitor->setPassInterval(60000);
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &mic);
    monitor->Start();
    ASSERT_TRUE(waitUntil([&] { return monitor->completedPasses() >= 1; }));
    const unsigned before = monitor->completedPasses();
    for (const char* name : {".COM3.dev.tmp", "notes.txt", "COM3.dev.bak"}) {
        QFile f(bus.path() + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\n");
    }
    runEventsFor(100);
    EXPECT_EQ(monitor->completedPasses(), before);
    bus.plugMic(3, QStringLiteral("/dev/null"));
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 1; }, 5000));
    // The pass is counted once its notifications are handed over, after the listener has run.
    EXPECT_TRUE(waitUntil([&] { return monitor->completedPasses() > before; }, 5000));
}

// Turned off at run time, the monitor stops watching and goes back to its interval; turned on again,
// it watches again.
TEST_F(MonitorTest, ChangeEventsCanBeTurnedOffAndOnWhileRunning) {
    start();
    monitor->setPassInterval(60000);
    monitor->addListener(QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), &mic);
    monitor->setChangeEvents(false);
    monitor->setPassInterval(10);
    bus.plugMic(2, QStringLiteral("/dev/null"));
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 1; }, 5000));
    monitor->setPassInterval(60000);
    // The switch itself wakes the thread; once that pass is done only an event brings the next one.
    const unsigned after = monitor->completedPasses();
    monitor->setChangeEvents(true);
    ASSERT_TRUE(waitUntil([&] { return monitor->completedPasses() > after; }, 5000));
    bus.unplug(2);
    ASSERT_TRUE(waitUntil([&] { return mic.events.size() == 2; }, 5000));
    EXPECT_EQ(mic.events[1].kind, QStringLiteral("removed"));
}
