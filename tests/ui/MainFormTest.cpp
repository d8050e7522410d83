// The main window against simulated microphones: pages, display, errors, sleep and wake.
#include "AboutFrm.h"
#include "DeviceTestSupport.h"
#include "PortHolders.h"
#include "PowerMonitor.h"
#include "PrivateSystemBus.h"
#include "ResourceStrings.h"
#include "WindowsFixture.h"

#include <QProcess>
#include <QStackedWidget>
#include <QTimer>

#include <array>
#include <string>

namespace {

class MainFormTest : public WindowsFixture {};

TEST_F(MainFormTest, StartsOnTheStartPageWithTheButtonsDisabled) {
    EXPECT_EQ(window->appState(), TAppState::Idle);
    EXPECT_EQ(ui().pages->currentWidget(), ui().StartSheet);
    EXPECT_FALSE(ui().queryProgress->isVisible());
    EXPECT_TRUE(buttonsDisabled());
    EXPECT_TRUE(ui().HelpBttn->isEnabled());
    EXPECT_EQ(ui().batteryMeter->Position(), 75);
    EXPECT_FALSE(ui().batteryMeter->IsCharging());
    EXPECT_EQ(ui().infoLabel->text(),
              QStringLiteral("Connect a Harlune Microphone to your computer\u2019s USB port to change settings."));
}

TEST_F(MainFormTest, PluggedMicrophoneFillsTheMainPage) {
    plugAndShow();
    EXPECT_EQ(window->appState(), TAppState::Editing);
    EXPECT_EQ(ui().nameLabel->text(), QStringLiteral("Front Desk"));
    EXPECT_EQ(ui().serialLabel->text(), QStringLiteral("L5081234")) << "serial number without its first character";
    EXPECT_EQ(ui().versionLabel->text(), QStringLiteral("1.20"));
    EXPECT_EQ(ui().micImage->property("micType").toInt(), int(TMicType::Teacher));
    EXPECT_FALSE(ui().micImage->pixmap().isNull());
    EXPECT_EQ(ui().batteryMeter->Position(), 80);
    EXPECT_EQ(ui().batteryMeter->toolTip(), QStringLiteral("80% charge"));
    EXPECT_TRUE(ui().batteryMeter->IsCharging());
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_FALSE(ui().updateNowBttn->isEnabled()) << "no update is available";
    EXPECT_TRUE(ui().channelsBttn->hasFocus());
}

TEST_F(MainFormTest, PictureFollowsTheProductIdentity) {
    struct Case {
        const char* product;
        TMicType type;
        const char* image;
    };
    for (const Case& c : {Case{"PID_5081", TMicType::Teacher, "TEACHERMIC"}, Case{"PID_5088", TMicType::Student, "STUDENTMIC"},
                          Case{"pid_5081", TMicType::Indeterminate, "INDETERMINATEMIC"},
                          Case{"PID_1234", TMicType::Indeterminate, "INDETERMINATEMIC"}, Case{"", TMicType::Indeterminate, "INDETERMINATEMIC"}}) {
        EXPECT_EQ(TMainForm::micTypeOfProduct(QString::fromLatin1(c.product)), c.type) << c.product;
        EXPECT_EQ(TMainForm::micImageName(c.type), QString::fromLatin1(c.image));
    }
    plugAndShow(QStringLiteral("PID_5088"));
    EXPECT_EQ(ui().micImage->property("micType").toInt(), int(TMicType::Student));
}

TEST_F(MainFormTest, SecondMicrophoneShowsTheSeveralMicrophonesErrorUntilOneIsLeft) {
    SimulatedMicrophone& first = plugAndShow();
    SimulatedMicrophone& second = plug();
    ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Error; }));
    EXPECT_EQ(ui().pages->currentWidget(), ui().ErrorSheet);
    EXPECT_EQ(ui().errorPageTopLabel->text(),
              QStringLiteral("Multiple microphones are connected to your computer and/or Ostra Tower that is "
                             "connected to your computer."));
    EXPECT_TRUE(ui().errorCauseLabel->isHidden());
    second.unplug();
    // The one left is served again without a replug.
    ASSERT_TRUE(waitFor([&] { return ui().pages->currentWidget() == ui().MainSheet && buttonsEnabled(); }));
    EXPECT_EQ(window->appState(), TAppState::Editing);
    EXPECT_EQ(ui().nameLabel->text(), QStringLiteral("Front Desk"));
    first.unplug();
    ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Idle; }));
    EXPECT_EQ(ui().pages->currentWidget(), ui().StartSheet);
    EXPECT_TRUE(buttonsDisabled());
    EXPECT_TRUE(ui().nameLabel->text().isEmpty());
}

// Three microphones unplugged one by one, in every order: the several-microphones page stays while
// two remain, and the last one is served (main page with its values), whether it is the one served
// from the start or not.
class SeveralMicrophonesTest : public WindowsFixture,
                               public testing::WithParamInterface<std::array<int, 3>> {};

TEST_P(SeveralMicrophonesTest, TheOneLeftIsServed) {
    const QStringList names{QStringLiteral("Front Desk"), QStringLiteral("Room 12"), QStringLiteral("Gym")};
    std::vector<SimulatedMicrophone*> plugged;
    for (int i = 0; i < 3; ++i) {
        plugged.push_back(&plug(i == 2 ? QStringLiteral("PID_5088") : QStringLiteral("PID_5081"),
                                [&](SimulatedMicrophone::Config& c) {
                                    c.name = names[i];
                                    c.serialNumber = QStringLiteral("HL000") + QString::number(i);
                                }));
        if (i == 0) {
            ASSERT_TRUE(
                waitFor([&] { return ui().pages->currentWidget() == ui().MainSheet && buttonsEnabled(); }));
        }
    }
    ASSERT_TRUE(
        waitFor([&] { return manager->numConnectedMics() == 3 && window->appState() == TAppState::Error; }));
    const QString several = ResourceStrings::multipleMicsConnected();
    EXPECT_EQ(ui().errorPageTopLabel->text(), several);

    const auto order = GetParam();
    plugged[static_cast<size_t>(order[0])]->unplug();
    ASSERT_TRUE(waitFor([&] { return manager->numConnectedMics() == 2; }));
    QTest::qWait(80);
    EXPECT_EQ(ui().pages->currentWidget(), ui().ErrorSheet) << "two are still plugged in";
    EXPECT_EQ(ui().errorPageTopLabel->text(), several);

    plugged[static_cast<size_t>(order[1])]->unplug();
    const int left = order[2];
    ASSERT_TRUE(waitFor([&] {
        return ui().pages->currentWidget() == ui().MainSheet && buttonsEnabled() &&
               ui().nameLabel->text() == names[left];
    })) << ui().nameLabel->text().toStdString();
    EXPECT_EQ(window->appState(), TAppState::Editing);
    EXPECT_EQ(ui().serialLabel->text(), QStringLiteral("L000") + QString::number(left));
    EXPECT_EQ(ui().micImage->property("micType").toInt(),
              int(left == 2 ? TMicType::Student : TMicType::Teacher));
    ASSERT_NE(manager->currentDevice(), nullptr);
    EXPECT_EQ(manager->currentDevice()->portNumber(), plugged[static_cast<size_t>(left)]->portNumber());

    plugged[static_cast<size_t>(left)]->unplug();
    ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Idle; }));
    EXPECT_EQ(ui().pages->currentWidget(), ui().StartSheet);
}

INSTANTIATE_TEST_SUITE_P(UnplugOrders, SeveralMicrophonesTest,
                         testing::Values(std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 1},
                                         std::array<int, 3>{1, 0, 2}, std::array<int, 3>{1, 2, 0},
                                         std::array<int, 3>{2, 0, 1}, std::array<int, 3>{2, 1, 0}),
                         [](const testing::TestParamInfo<std::array<int, 3>>& info) {
                             return "Unplug" + std::to_string(info.param[0]) + std::to_string(info.param[1]) +
                                    std::to_string(info.param[2]);
                         });

// Ports that refuse to open: the microphone is plugged while the monitor does not look, its bus entry
// given the refusal, then the monitor finds it.
class RefusingPortTest : public WindowsFixture {
protected:
    SimulatedMicrophone& plugRefusing(const QString& errorName) {
        monitor->stopEnumeration();
        SimulatedMicrophone& mic = plug();
        TestBus::setOpenErrorInFile(mic.busFilePath(), errorName);
        monitor->startEnumeration();
        return mic;
    }
};

// A port that refuses for its first 600 ms is connected once it opens, without the error page.
TEST_F(RefusingPortTest, RefusalAtFirstEndsOnTheMainPage) {
    manager->setOpenRetryInterval(50);
    manager->setOpenRetryPeriod(3000);
    QList<QWidget*> pagesShown;
    QObject::connect(ui().pages, &QStackedWidget::currentChanged,
                     [&](int index) { pagesShown.append(ui().pages->widget(index)); });
    SimulatedMicrophone& mic = plugRefusing(QStringLiteral("EACCES"));
    ASSERT_TRUE(waitFor([&] { return manager->isRetryingOpen(); }));
    QTimer::singleShot(600, [&] { TestBus::setOpenErrorInFile(mic.busFilePath(), QString()); });
    ASSERT_TRUE(waitFor([&] { return ui().pages->currentWidget() == ui().MainSheet && buttonsEnabled(); }));
    EXPECT_FALSE(pagesShown.contains(ui().ErrorSheet));
    EXPECT_EQ(ui().nameLabel->text(), QStringLiteral("Front Desk"));
}

// A port that keeps refusing shows the error page with its own text, and one more line that names the
// cause and the fix: the device rule for no access, the program holding it for a port in use.
TEST_F(RefusingPortTest, LastingRefusalShowsTheCauseOnTheErrorPage) {
    manager->setOpenRetryInterval(20);
    manager->setOpenRetryPeriod(200);
    const QString helpText = ui().errorHelpLabel->text();
    struct Case {
        const char* error;
        bool holder;
    };
    for (const Case& c : {Case{"EACCES", false}, Case{"EBUSY", false}, Case{"EBUSY", true}}) {
        SCOPED_TRACE(std::string(c.error) + (c.holder ? " held" : ""));
        SimulatedMicrophone& mic = plugRefusing(QString::fromLatin1(c.error));
        QProcess holder;
        QString expected;
        if (c.holder) {
            holder.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("exec sleep 30 3<>\"$0\""), mic.devicePath()});
            ASSERT_TRUE(holder.waitForStarted());
            ASSERT_TRUE(waitFor([&] {
                const auto holders = findPortHolders(mic.devicePath());
                return !holders.empty() && holders[0].name == QStringLiteral("sleep");
            }));
            expected = ResourceStrings::portInUseBy(mic.devicePath(),
                                                    QStringLiteral("sleep (process ") +
                                                        QString::number(holder.processId()) + u')');
        } else {
            expected = QString::fromLatin1(c.error) == QStringLiteral("EACCES")
                           ? ResourceStrings::portAccessRefused(mic.devicePath())
                           : ResourceStrings::portInUse(mic.devicePath());
        }
        ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Error; }));
        EXPECT_EQ(ui().errorPageTopLabel->text(), ResourceStrings::commsErrorWithMic());
        EXPECT_EQ(ui().errorHelpLabel->text(), helpText);
        EXPECT_FALSE(ui().errorCauseLabel->isHidden());
        EXPECT_EQ(ui().errorCauseLabel->text(), expected);
        EXPECT_TRUE(ui().errorCauseLabel->text().contains(mic.devicePath()));

        mic.unplug();
        ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Idle; }));
        if (c.holder) {
            holder.kill();
            holder.waitForFinished();
        }
    }
    EXPECT_TRUE(ResourceStrings::portAccessRefused(QStringLiteral("/dev/ttyACM0"))
                    .contains(QStringLiteral("device rule")));

    // A microphone that answers, and a second one: the several-microphones page has no cause line.
    plugAndShow();
    plug();
    ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Error; }));
    EXPECT_EQ(ui().errorPageTopLabel->text(), ResourceStrings::multipleMicsConnected());
    EXPECT_TRUE(ui().errorCauseLabel->isHidden());
}

TEST_F(MainFormTest, SilentMicrophoneShowsTheCommunicationErrorAndIsShownAgainWhenItAnswers) {
    manager->setResponseTimeout(200);
    manager->setPollInterval(50);
    SimulatedMicrophone& mic =
        plug(QStringLiteral("PID_5081"), [](SimulatedMicrophone::Config& c) { c.faults.silent = true; });
    ASSERT_TRUE(waitFor([&] { return ui().queryProgress->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Error; }));
    EXPECT_EQ(ui().errorPageTopLabel->text(), QStringLiteral("There was an error communicating with the Harlune microphone."));
    EXPECT_TRUE(buttonsDisabled());

    // It is asked again, and once it answers it is shown without a replug.
    SimulatedMicrophone::Faults faults = mic.faults();
    faults.silent = false;
    mic.setFaults(faults);
    ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Editing; }));
    EXPECT_EQ(ui().pages->currentWidget(), ui().MainSheet);
    EXPECT_EQ(ui().nameLabel->text(), QStringLiteral("Front Desk"));
    EXPECT_TRUE(buttonsEnabled());
}

TEST_F(MainFormTest, SameBatteryLevelLeavesMeterAndTooltipAlone) {
    plugAndShow();
    ui().batteryMeter->setToolTip(QStringLiteral("marker"));
    window->deviceInfoChanged();
    EXPECT_EQ(ui().batteryMeter->toolTip(), QStringLiteral("marker"));
    manager->setBattery(55);
    EXPECT_EQ(ui().batteryMeter->Position(), 55);
    EXPECT_EQ(ui().batteryMeter->toolTip(), QStringLiteral("55% charge"));
}

TEST_F(MainFormTest, FirmwareUpdatePageIgnoresConnectAndRemoveButNotErrors) {
    plugAndShow();
    window->showUpdatePage();
    window->deviceConnected(false);
    window->deviceRemoved();
    EXPECT_EQ(ui().pages->currentWidget(), ui().UpdateSheet);
    window->deviceConnectedWithError();
    EXPECT_EQ(ui().pages->currentWidget(), ui().ErrorSheet);
}

// The start page's picture is there from the start; the error and update pages get theirs when first
// shown (they are decoded late to shorten the start).
TEST_F(MainFormTest, EveryPageShowsItsPicture) {
    EXPECT_FALSE(ui().infoImage->pixmap().isNull());
    window->showErrorPage();
    EXPECT_FALSE(ui().errorImage->pixmap().isNull());
    window->showUpdatePage();
    EXPECT_FALSE(ui().updateImage->pixmap().isNull());
    window->showErrorPage();
    window->showUpdatePage();
    EXPECT_EQ(ui().updateImage->pixmap().deviceIndependentSize().toSize(), QSize(320, 180));
}

TEST_F(MainFormTest, ConnectWithQueryingDisabledChangesNothing) {
    window->deviceConnected(true);
    EXPECT_FALSE(ui().queryProgress->isVisible());
    EXPECT_EQ(window->appState(), TAppState::Idle);
}

TEST_F(MainFormTest, PowerEventsSuspendAndResumeTheDeviceManager) {
    SimulatedMicrophone& mic = plugAndShow();
    struct Case {
        int code;
        bool suspendedAfter;
    };
    // From running: only 4 suspends. From suspended: only 6 and 18 resume; 7 alone does nothing.
    for (int code : {0, 5, 6, 7, 8, 10, 18, 0x8013}) {
        window->powerBroadcast(code);
        EXPECT_FALSE(manager->isSuspended()) << code;
    }
    window->powerBroadcast(TPowerMonitor::PBT_APMSUSPEND);
    EXPECT_TRUE(manager->isSuspended());
    EXPECT_EQ(ui().pages->currentWidget(), ui().MainSheet) << "the page stays while the computer sleeps";
    for (int code : {0, 4, 5, 7, 8, 10, 0x8013}) {
        window->powerBroadcast(code);
        EXPECT_TRUE(manager->isSuspended()) << code;
    }
    for (int resume : {TPowerMonitor::PBT_APMRESUMEAUTOMATIC, TPowerMonitor::PBT_APMRESUMECRITICAL}) {
        // The port was closed by the suspend; let the microphone notice before it is opened again.
        ASSERT_TRUE(waitFor([&] { return !mic.peerPresent(); }));
        received.clear();
        window->powerBroadcast(resume);
        EXPECT_FALSE(manager->isSuspended());
        // The microphone still plugged in is found and shown afresh.
        ASSERT_TRUE(waitFor([&] { return received.contains(QStringLiteral("summary")); }));
        ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Editing && buttonsEnabled(); }));
        window->powerBroadcast(TPowerMonitor::PBT_APMSUSPEND);
    }
    EXPECT_EQ(TPowerMonitor::codeForPrepareForSleep(true), 4);
    EXPECT_EQ(TPowerMonitor::codeForPrepareForSleep(false), 18);
}

// logind waits for the program before the computer sleeps: a "delay" inhibitor is held while it runs,
// released only after the suspend step (device manager suspended, port closed) and taken again on waking.
TEST_F(MainFormTest, SleepWaitsForTheSuspendStep) {
    TPrivateSystemBus logind;
    if (const QString why = logind.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedMicrophone& mic = plugAndShow();
    TPowerMonitor monitor(logind.connection(), window.get());
    ASSERT_TRUE(monitor.isConnected());
    QStringList heldDuringSuspendStep;
    QObject::connect(&monitor, &TPowerMonitor::powerBroadcast, window.get(), [&](int code) {
        window->powerBroadcast(code);
        if (code == TPowerMonitor::PBT_APMSUSPEND) {
            EXPECT_TRUE(manager->isSuspended());
            heldDuringSuspendStep = logind.inhibitors();
        }
    });
    const QStringList held{
        QStringLiteral("sleep|Harlune Microphone Configuration|Closing the microphone's serial port|delay")};
    ASSERT_TRUE(waitFor([&] { return logind.inhibitors() == held; }))
        << logind.inhibitors().join(u',').toStdString();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        logind.emitPrepareForSleep(true);
        ASSERT_TRUE(waitFor([&] { return manager->isSuspended() && logind.inhibitors().isEmpty(); }))
            << logind.inhibitors().join(u',').toStdString();
        EXPECT_EQ(heldDuringSuspendStep, held) << "released before the suspend step";
        EXPECT_FALSE(monitor.holdsSleepInhibitor());

        ASSERT_TRUE(waitFor([&] { return !mic.peerPresent(); }));
        received.clear();
        logind.emitPrepareForSleep(false);
        ASSERT_TRUE(waitFor([&] { return !manager->isSuspended() && logind.inhibitors() == held; }))
            << logind.inhibitors().join(u',').toStdString();
        ASSERT_TRUE(waitFor([&] { return received.contains(QStringLiteral("summary")); }));
    }
}

// Sleep and wake are followed from the system bus, whose connection is made only once the window is
// up; a window that was never shown does not connect at all.
TEST_F(MainFormTest, PowerEventsAreFollowedOnceTheWindowIsUp) {
    window.reset();
    TMainForm own(TMainForm::TStartOptions{false, true});
    QCoreApplication::processEvents();
    EXPECT_EQ(own.findChild<TPowerMonitor*>(), nullptr);
    own.show();
    EXPECT_TRUE(waitFor([&] { return own.findChild<TPowerMonitor*>() != nullptr; }));
    own.close();
}

TEST_F(MainFormTest, HelpOpensTheAboutWindowModeless) {
    ui().HelpBttn->click();
    ASSERT_NE(TAboutForm::current(), nullptr);
    EXPECT_FALSE(TAboutForm::current()->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    TAboutForm::current()->close();
}

// A close requested from inside the USB monitor's hand-over (a termination signal served by the event
// loop that a notification runs) cannot wait there for the monitor thread, which waits for that very
// notification: the window closes once the hand-over has returned.
TEST_F(MainFormTest, CloseRequestedInsideTheMonitorsHandOverIsCarriedOutAfterIt) {
    class Closer : public IDeviceManagerConnectionListener {
    public:
        Closer(TMainForm& window, TUSBSerialDeviceMonitor& monitor) : window(window), monitor(monitor) {}
        void deviceConnected(bool) override {}
        void deviceConnectedWithError() override {}
        void deviceRemoved() override {
            inHandOver = monitor.isInHandOver();
            window.close();
            openAfterClose = window.isVisible();
        }
        TMainForm& window;
        TUSBSerialDeviceMonitor& monitor;
        bool inHandOver = false;
        bool openAfterClose = false;
    } closer(*window, *monitor);

    SimulatedMicrophone& mic = plugAndShow();
    bool closed = false;
    QObject::connect(window.get(), &TMainForm::formClosed, [&] { closed = true; });
    manager->addConnectionListener(&closer);
    mic.unplug();
    ASSERT_TRUE(waitFor([&] { return closed; }, 5000));
    EXPECT_TRUE(closer.inHandOver);
    EXPECT_TRUE(closer.openAfterClose) << "closed only after the hand-over";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(manager->comms(), nullptr) << "the device manager has stopped";
    EXPECT_FALSE(monitor->isRunning());
}

} // namespace
