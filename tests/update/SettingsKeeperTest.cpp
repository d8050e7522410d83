// Settings kept across an update: the window's keeper against the simulated microphone, whose
// "restart" is a replug with the values a new firmware may have reset.
#include "DeviceMgr.h"
#include "DeviceTestSupport.h"
#include "SettingsKeeper.h"
#include "SimulatedMicrophone.h"
#include "VirtualBusPortSource.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <memory>
#include <utility>

namespace {

class SettingsKeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = std::make_shared<TVirtualBusPortSource>(bus.path());
        monitor = std::make_unique<TUSBSerialDeviceMonitor>(source);
        monitor->setPassInterval(20);
        manager = std::make_unique<TDeviceManager>(*monitor, source);
        manager->setResponseTimeout(500);
        manager->comms()->setPollInterval(10);
        manager->Start();
        SimulatedMicrophone::Config config;
        config.busFolder = bus.path();
        config.port = 7;
        config.stateFile = state.filePath(QStringLiteral("mic.state"));
        config.name = QStringLiteral("Room 9");
        config.talkRange = 5;
        config.channel1 = 2;
        config.channel2 = 0;
        mic = std::make_unique<SimulatedMicrophone>(config);
        QString error;
        ASSERT_TRUE(mic->start(&error)) << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return TKeptSettings::of(*manager).has_value(); }));
        kept = *TKeptSettings::of(*manager);
    }
    void TearDown() override {
        keeper.reset();
        manager->Stop();
        mic.reset();
    }

    // The keeper as the window starts it after an update, then the microphone's restart.
    void restartWith(const QStringList& changes, int limitMs = 10000) {
        keeper = std::make_unique<TSettingsKeeper>(*manager, kept, limitMs);
        QObject::connect(keeper.get(), &TSettingsKeeper::finished, [this](bool ok, const QString& text) {
            result = ok;
            message = text;
        });
        for (const QString& change : changes)
            ASSERT_TRUE(mic->execute(change));
        ASSERT_TRUE(mic->execute(QStringLiteral("replug 100")));
        ASSERT_TRUE(waitUntil([&] { return keeper->isDone(); }, 15000));
    }

    LogView log;
    TestBus bus;
    QTemporaryDir state;
    std::shared_ptr<TVirtualBusPortSource> source;
    std::unique_ptr<TUSBSerialDeviceMonitor> monitor;
    std::unique_ptr<TDeviceManager> manager;
    std::unique_ptr<SimulatedMicrophone> mic;
    TKeptSettings kept;
    std::unique_ptr<TSettingsKeeper> keeper;
    bool result = false;
    QString message;
};

TEST_F(SettingsKeeperTest, WhatTheFirmwareResetIsWrittenBackAndReadBack) {
    restartWith({QStringLiteral("set name Classroom"), QStringLiteral("set talk-range 3")});
    EXPECT_TRUE(result) << message.toStdString();
    EXPECT_EQ(message, QStringLiteral("Settings kept: name \"Room 9\", channels C,A, TalkRange 5 (written back after the "
                                      "update: name, TalkRange)"));
    EXPECT_TRUE(keeper->wroteBack());
    EXPECT_EQ(keeper->firmwareVersionAfter(), QStringLiteral("1.20"));
    EXPECT_EQ(manager->name(), QStringLiteral("Room 9"));
    EXPECT_EQ(manager->talkRange(), 5);
    EXPECT_EQ(mic->values().name, QStringLiteral("Room 9"));
    EXPECT_TRUE(log.contains(QStringLiteral("I ") + message));
}

TEST_F(SettingsKeeperTest, SettingsThatStayedAreOnlyReported) {
    restartWith({});
    EXPECT_TRUE(result);
    EXPECT_EQ(message, QStringLiteral("Settings kept: name \"Room 9\", channels C,A, TalkRange 5"));
    EXPECT_FALSE(keeper->wroteBack());
}

TEST_F(SettingsKeeperTest, AMicrophoneThatDoesNotComeBackIsReported) {
    restartWith({QStringLiteral("silent on")}, 1500);
    EXPECT_FALSE(result);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Settings not restored: the microphone did not come back in time")))
        << message.toStdString();
    EXPECT_TRUE(keeper->firmwareVersionAfter().isEmpty());
}

// A write-back whose reply comes after the manager has stopped waiting for it: what the microphone shows
// when read back decides, not the missing reply.
TEST_F(SettingsKeeperTest, AReplyLaterThanTheCommandTimeOutIsJudgedByWhatIsReadBack) {
    manager->setCommandTimeout(150);
    manager->setResponseTimeout(1500);
    restartWith({QStringLiteral("set name Classroom"), QStringLiteral("delay 400")});
    EXPECT_TRUE(result) << message.toStdString();
    EXPECT_EQ(mic->values().name, QStringLiteral("Room 9"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Settings kept: name \"Room 9\"")))
        << message.toStdString();
}

// A microphone that comes back asking for an update has not taken it: the keeper ends there and says so.
TEST_F(SettingsKeeperTest, AMicrophoneThatComesBackCallingForHelpEndsTheWait) {
    restartWith({QStringLiteral("needs-update on")});
    EXPECT_FALSE(result);
    EXPECT_TRUE(keeper->calledForHelp());
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("Settings not restored: the microphone still needs an update")))
        << message.toStdString();
    EXPECT_TRUE(keeper->firmwareVersionAfter().isEmpty());
}

// After a transfer the microphone may still answer on its port of before, then restarts: what it says
// before leaving USB is not taken for its state after the restart, and nothing is written into it then.
TEST_F(SettingsKeeperTest, NothingIsTakenOrWrittenBeforeTheRestart) {
    keeper = std::make_unique<TSettingsKeeper>(*manager, kept, 10000);
    keeper->awaitRestart(5000);
    QObject::connect(keeper.get(), &TSettingsKeeper::finished, [this](bool ok, const QString& text) {
        result = ok;
        message = text;
    });
    ASSERT_TRUE(mic->execute(QStringLiteral("set name Classroom")));
    const int before = mic->values().talkRange;
    ASSERT_TRUE(manager->RequestSummaryNow());
    ASSERT_TRUE(waitUntil([&] { return manager->name() == QStringLiteral("Classroom"); }));
    waitUntil([] { return false; }, 300); // time for a keeper that took it to start writing
    EXPECT_FALSE(keeper->isDone()) << message.toStdString();
    EXPECT_EQ(mic->values().name, QStringLiteral("Classroom")) << "written back before the restart";

    ASSERT_TRUE(mic->execute(QStringLiteral("replug 100")));
    ASSERT_TRUE(waitUntil([&] { return keeper->isDone(); }, 15000));
    EXPECT_TRUE(result) << message.toStdString();
    EXPECT_EQ(mic->values().name, QStringLiteral("Room 9"));
    EXPECT_EQ(mic->values().talkRange, before);
}

// A restart too quick for the monitor to see: once the wait for it has passed, the next summary counts.
TEST_F(SettingsKeeperTest, ARestartNobodySawIsTakenAsDoneAfterItsWait) {
    keeper = std::make_unique<TSettingsKeeper>(*manager, kept, 10000);
    keeper->awaitRestart(200);
    ASSERT_TRUE(mic->execute(QStringLiteral("set talk-range 2")));
    ASSERT_TRUE(waitUntil([&] { return keeper->isDone(); }, 5000));
    EXPECT_EQ(mic->values().talkRange, 5);
    EXPECT_TRUE(keeper->wroteBack());
}

// A microphone that called for help told no settings: the first microphone to answer after the restart
// gives the version it came back with, and nothing is written.
TEST_F(SettingsKeeperTest, WithoutSettingsOnlyTheVersionAfterTheRestartIsRead) {
    keeper = std::make_unique<TSettingsKeeper>(*manager, std::optional<TKeptSettings>(), 10000);
    keeper->awaitRestart(5000);
    QObject::connect(keeper.get(), &TSettingsKeeper::finished, [this](bool ok, const QString& text) {
        result = ok;
        message = text;
    });
    ASSERT_TRUE(mic->execute(QStringLiteral("set name Classroom")));
    ASSERT_TRUE(mic->execute(QStringLiteral("replug 100")));
    ASSERT_TRUE(waitUntil([&] { return keeper->isDone(); }, 15000));
    EXPECT_TRUE(result);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(keeper->firmwareVersionAfter(), QStringLiteral("1.20"));
    EXPECT_FALSE(keeper->wroteBack());
    EXPECT_EQ(mic->values().name, QStringLiteral("Classroom"));
}

// As the window's start page does, a listener told before the keeper runs the event loop inside a
// notice: what happens meanwhile reaches the keeper before the notice itself.
class TEventLoopInNotices final : public IDeviceManagerListener, public IDeviceManagerConnectionListener {
public:
    std::function<void()> onSummary;
    std::function<void()> onRemoval;
    bool presentWhileSuspended = false;
    void deviceInfoChanged() override {}
    void deviceSummaryReceived() override {
        if (const auto call = std::exchange(onSummary, nullptr))
            call();
    }
    void deviceConnected(bool queryingDisabled) override { presentWhileSuspended |= queryingDisabled; }
    void deviceConnectedWithError() override {}
    void deviceRemoved() override {
        if (const auto call = std::exchange(onRemoval, nullptr))
            call();
    }
};

// The window resumes its manager after the update dialog, suspends it for its start page and resumes it
// again, while the microphone still answers on its port of before. Neither the removal notice of the
// last resume nor what the microphone says then is taken for the restart, whichever way the port the
// first resume asked for is reported: to the suspended manager, or while the last resume's notice is
// still being told (a listener before the keeper runs the event loop).
TEST_F(SettingsKeeperTest, TheWindowsSuspendAndResumeAreNotTakenForTheRestart) {
    TEventLoopInNotices before;
    manager->addConnectionListener(&before);
    for (const bool overtaken : {false, true}) {
        SCOPED_TRACE(overtaken ? "reported inside the notice" : "reported while suspended");
        manager->Suspend();
        keeper = std::make_unique<TSettingsKeeper>(*manager, kept, 10000);
        keeper->awaitRestart(5000);
        result = false;
        QObject::connect(keeper.get(), &TSettingsKeeper::finished, [this](bool ok, const QString& text) {
            result = ok;
            message = text;
        });
        ASSERT_TRUE(mic->execute(QStringLiteral("set name Classroom")));
        manager->Resume();
        manager->Suspend();
        before.presentWhileSuspended = false;
        if (overtaken) {
            bool connected = false;
            before.onRemoval = [&] {
                connected = waitUntil([&] { return manager->isDeviceConnected(); });
            };
            manager->Resume();
            ASSERT_TRUE(connected);
        } else {
            ASSERT_TRUE(waitUntil([&] { return before.presentWhileSuspended; }));
            manager->Resume();
        }
        // A summary after the last notice, from the microphone not yet restarted.
        ASSERT_TRUE(waitUntil([&] { return manager->RequestSummaryNow(); }));
        ASSERT_TRUE(waitUntil([&] { return manager->name() == QStringLiteral("Classroom"); }));
        waitUntil([] { return false; }, 300); // time for a keeper that took it to start writing
        EXPECT_FALSE(keeper->isDone()) << message.toStdString();
        EXPECT_EQ(mic->values().name.toStdString(), "Classroom") << "written back before the restart";

        ASSERT_TRUE(mic->execute(QStringLiteral("replug 100")));
        ASSERT_TRUE(waitUntil([&] { return keeper->isDone(); }, 15000));
        EXPECT_TRUE(result) << message.toStdString();
        EXPECT_EQ(mic->values().name.toStdString(), "Room 9");
        keeper.reset();
    }
    manager->removeConnectionListener(&before);
}

// The microphone leaves just as a write is due, and the keeper's write runs inside the removal notice
// of a listener before it: the link refuses it at once. The keeper starts over and writes once the
// microphone is back.
TEST_F(SettingsKeeperTest, AMicrophoneThatLeavesAsAWriteIsDueGetsItWhenBack) {
    TEventLoopInNotices before;
    manager->addListener(&before);
    manager->addConnectionListener(&before);
    keeper = std::make_unique<TSettingsKeeper>(*manager, kept, 10000);
    QObject::connect(keeper.get(), &TSettingsKeeper::finished, [this](bool ok, const QString& text) {
        result = ok;
        message = text;
    });
    ASSERT_TRUE(mic->execute(QStringLiteral("set name Classroom")));
    bool removalFirst = false;
    before.onSummary = [&] {
        // The removal is handed over before the keeper, told next, queues its write; nothing of it may
        // be handled here.
        ASSERT_TRUE(mic->execute(QStringLiteral("replug 300")));
        const QDeadlineTimer deadline(2000);
        while (!monitor->presentDevices().empty() && !deadline.hasExpired())
            QThread::msleep(5);
        removalFirst = monitor->presentDevices().empty();
        QThread::msleep(100); // the monitor thread posts its hand-over right after
    };
    before.onRemoval = [] {
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(waitUntil([&] { return manager->RequestSummaryNow(); }));
    ASSERT_TRUE(waitUntil([&] { return keeper->isDone(); }, 15000));
    EXPECT_TRUE(removalFirst);
    EXPECT_TRUE(result) << message.toStdString();
    EXPECT_EQ(mic->values().name.toStdString(), "Room 9");
    manager->removeListener(&before);
    manager->removeConnectionListener(&before);
}

} // namespace
