// The main window against simulated microphones: pages, display, errors, sleep and wake.
#include "AboutFrm.h"
#include "DeviceTestSupport.h"
#include "DiagnosticOptionsFrm.h"
#include "Logger.h"
#include "Pictures.h"
#include "PortHolders.h"
#include "PowerMonitor.h"
#include "PrivateSystemBus.h"
#include "ProgramIdentity.h"
#include "ResourceStrings.h"
#include "UtilsGui.h"
#include "WindowsFixture.h"
#include "ui_DiagnosticOptionsFrm.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <array>
#include <string>

namespace {

class MainFormTest : public WindowsFixture {};

// The widget alone, without its children, on a transparent image at scale 1.
QImage renderAlone(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

bool grey(const QImage& image, int x, int y, int level, int tolerance = 1) {
    const QColor c = image.pixelColor(x, y);
    return c.alpha() == 255 && std::abs(c.red() - level) <= tolerance &&
           std::abs(c.green() - level) <= tolerance && std::abs(c.blue() - level) <= tolerance;
}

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

// The gauge as the window starts with it: 75 %, not charging, in the window's colours and sizes.
TEST_F(MainFormTest, BatteryMeterAsDesigned) {
    TGDIpBatteryMeter& meter = *ui().batteryMeter;
    EXPECT_EQ(meter.size(), QSize(71, 18));
    EXPECT_EQ(meter.NumSegments(), 15);
    EXPECT_EQ(meter.SegmentWidth(), 4);
    EXPECT_EQ(meter.BorderSize(), 2);
    EXPECT_EQ(meter.NubWidth(), 3);
    EXPECT_EQ(meter.InnerGap(), 2);
    EXPECT_EQ(meter.InnerDarken(), 35);
    EXPECT_EQ(meter.MeterLighten(), 75);
    EXPECT_EQ(meter.InnerColour(), TColor{0xFFFFFF});
    EXPECT_EQ(meter.BorderColour(), TColor{0x666666});
    EXPECT_EQ(meter.LowColour(), TColor{0x0000FF});
    EXPECT_EQ(meter.MediumColour(), TColor{0x00FFFF});
    EXPECT_EQ(meter.HighColour(), TColor{0x229922});

    const QImage image = renderAlone(meter);
    EXPECT_TRUE(grey(image, 0, 9, 0x66, 0)) << "outline";
    EXPECT_TRUE(grey(image, 70, 8, 0x66, 0)) << "nub";
    EXPECT_EQ(image.pixelColor(70, 2).alpha(), 0) << "beside the nub the parent shows";
    // 75 % of the 60-pixel fill area from x = 4: 45 pixels of green 34/153/34, lighter towards the top.
    for (int x = 0; x < 71; ++x) {
        const QColor c = image.pixelColor(x, 13);
        const bool green = c.green() > c.red() + 60 && c.green() > c.blue() + 60;
        EXPECT_EQ(green, x >= 4 && x < 49) << "column " << x;
    }
    const QColor bottom = image.pixelColor(20, 13);
    EXPECT_NEAR(bottom.red(), 34, 12);
    EXPECT_NEAR(bottom.green(), 153, 12);
    EXPECT_TRUE(grey(image, 60, 13, 250, 6)) << "white cell beyond the fill";
}

// The three group panels of the main page: grey 224 with a border of 180 and corners of radius 6; the
// microphone's panel is one flat grey 225 on the window's background.
TEST_F(MainFormTest, PanelsAsDesigned) {
    window->showMainPage();
    ASSERT_TRUE(waitFor([&] { return ui().optionsPanel->width() > 100 && ui().micPanel->width() > 100; }));
    for (TGDIpGradientPanel* panel : {ui().optionsPanel, ui().updatePanel}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_EQ(panel->Radius(), 6);
        EXPECT_TRUE(panel->Border());
        EXPECT_TRUE(panel->Smoothing());
        EXPECT_FALSE(panel->SingleColour());
        EXPECT_EQ(panel->TopColour(), TGDIpColour(224, 224, 224));
        EXPECT_EQ(panel->BottomColour(), TGDIpColour(224, 224, 224));
        EXPECT_EQ(panel->BorderColour(), TGDIpColour(180, 180, 180));
        const QImage image = renderAlone(*panel);
        const int w = image.width(), h = image.height();
        for (QPoint p : {QPoint(w / 2, 1), QPoint(w / 2, h / 2), QPoint(w / 2, h - 3), QPoint(1, h / 2),
                         QPoint(w - 3, h / 2)})
            EXPECT_TRUE(grey(image, p.x(), p.y(), 224)) << p.x() << "," << p.y();
        for (QPoint p :
             {QPoint(0, h / 2), QPoint(w - 2, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 2), QPoint(7, 0)})
            EXPECT_TRUE(grey(image, p.x(), p.y(), 180, 2)) << p.x() << "," << p.y();
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corner";
        EXPECT_EQ(image.pixelColor(w - 1, h / 2).alpha(), 0) << "the last column is never painted";
    }

    TGDIpGradientWinPanel& mic = *ui().micPanel;
    EXPECT_EQ(mic.Radius(), 6);
    EXPECT_TRUE(mic.Border());
    EXPECT_TRUE(mic.SingleColour());
    EXPECT_EQ(mic.TopColour(), TGDIpColour(225, 225, 225));
    EXPECT_EQ(mic.BottomColour(), TGDIpColour(128, 128, 128));
    EXPECT_EQ(mic.BorderColour(), TGDIpColour(180, 180, 180));
    EXPECT_EQ(mic.BackColour(), mic.palette().color(QPalette::Base)) << "the window background colour";
    const QImage image = renderAlone(mic);
    const int w = image.width(), h = image.height();
    for (QPoint p : {QPoint(w / 2, 2), QPoint(w / 2, h / 2), QPoint(w / 2, h - 3)})
        EXPECT_TRUE(grey(image, p.x(), p.y(), 225, 0)) << "one colour from top to bottom at " << p.y();
    for (QPoint p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
        EXPECT_TRUE(grey(image, p.x(), p.y(), 180, 2)) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixelColor(0, 0), mic.BackColour()) << "the background shows around the corner";
}

TEST_F(MainFormTest, PluggedMicrophoneFillsTheMainPage) {
    plugAndShow();
    EXPECT_EQ(window->appState(), TAppState::Editing);
    EXPECT_EQ(ui().nameLabel->text(), QStringLiteral("Front Desk"));
    EXPECT_EQ(ui().serialLabel->text(), QStringLiteral("L5081234")) << "serial number without its first character";
    EXPECT_EQ(ui().versionLabel->text(), QStringLiteral("1.20"));
    EXPECT_TRUE(showsMicPicture(QStringLiteral("TEACHERMIC")));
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
    // The pictures differ, so showing one is not showing another.
    const QStringList pictures{QStringLiteral("TEACHERMIC"), QStringLiteral("STUDENTMIC"),
                               QStringLiteral("INDETERMINATEMIC")};
    for (const QString& a : pictures)
        for (const QString& b : pictures)
            EXPECT_EQ(Pictures::pixmap(a, 1).toImage() == Pictures::pixmap(b, 1).toImage(), a == b);
    for (const Case& c : {Case{"PID_5088", TMicType::Student, "STUDENTMIC"},
                          Case{"PID_5081", TMicType::Teacher, "TEACHERMIC"}}) {
        SimulatedMicrophone& mic = plugAndShow(QString::fromLatin1(c.product));
        EXPECT_TRUE(showsMicPicture(QString::fromLatin1(c.image))) << c.product;
        mic.unplug();
        ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Idle; }));
    }
    // No microphone of another product is connected; the window shows the third picture for any.
    window->showMicImage(TMicType::Indeterminate);
    EXPECT_TRUE(showsMicPicture(QStringLiteral("INDETERMINATEMIC")));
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
    EXPECT_TRUE(showsMicPicture(left == 2 ? QStringLiteral("STUDENTMIC") : QStringLiteral("TEACHERMIC")));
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

// What the program's modules register, with their defaults, sorted by key code unit by code unit; two
// keys of the test's own show capitals before small letters, which a case-blind sort would not.
TEST_F(MainFormTest, DiagnosticsListShowsTheRegisteredLogTypesSortedByKey) {
    TLogger::registerLogType(QStringLiteral("auxTrace"), QStringLiteral("Auxiliary Trace"), false);
    TLogger::registerLogType(QStringLiteral("ZoneTrace"), QStringLiteral("Zone Trace"), false);
    QStringList texts;
    QList<bool> ticks;
    driver.on<TDiagnosticOptionsForm>([&](TDiagnosticOptionsForm& dlg) {
        for (int i = 0; i < dlg.ui().diagList->count(); ++i) {
            texts.append(dlg.ui().diagList->item(i)->text());
            ticks.append(dlg.ui().diagList->item(i)->checkState() == Qt::Checked);
        }
        EXPECT_EQ(dlg.ui().pathLabel->toPlainText(), QDir::toNativeSeparators(logFileName()));
        dlg.reject();
    });
    ui().HelpBttn->click();
    ASSERT_NE(TAboutForm::current(), nullptr);
    TAboutForm::current()->diagnosticsLinkLabelLinkClick();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("USB Device Manager"), QStringLiteral("General"),
                                  QStringLiteral("Firmware Update HTTP Session"),
                                  QStringLiteral("Firmware Update"), QStringLiteral("Serial Communications"),
                                  QStringLiteral("USB Serial Device Connected"),
                                  QStringLiteral("USB Serial Device Removed"), QStringLiteral("Zone Trace"),
                                  QStringLiteral("Auxiliary Trace")}));
    EXPECT_EQ(ticks, (QList<bool>{true, false, false, false, false, false, false, false, false}))
        << "only the device manager's type is on by default";
    TAboutForm::current()->close();
}

// A microphone connected while a modal window is open is shown at once, its buttons enabled as soon as
// that window closes rather than at the next summary a minute later: a message box (as the update code
// shows them) and a dialog that is not the main window's.
TEST_F(MainFormTest, ButtonsComeBackAsTheModalWindowCloses) {
    bool shownWhileOpen = false;
    bool disabledWhileOpen = false;
    auto plugWhileOpen = [&](QDialog& modal) {
        plug();
        shownWhileOpen = waitFor([&] { return ui().nameLabel->text() == QStringLiteral("Front Desk"); });
        QTest::qWait(50); // the summary's own notification has come and gone
        disabledWhileOpen = buttonsDisabled();
        modal.reject();
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"message box",
         [&] {
             driver.on<QMessageBox>([&](QMessageBox& box) { plugWhileOpen(box); });
             showError(QStringLiteral("The update could not be completed."));
         }},
        {"diagnostics dialog",
         [&] {
             ui().HelpBttn->click();
             driver.on<TDiagnosticOptionsForm>([&](TDiagnosticOptionsForm& dlg) { plugWhileOpen(dlg); });
             TAboutForm::current()->diagnosticsLinkLabelLinkClick();
         }},
    };
    for (const auto& [what, runModal] : cases) {
        SCOPED_TRACE(what);
        shownWhileOpen = disabledWhileOpen = false;
        runModal();
        EXPECT_TRUE(shownWhileOpen);
        EXPECT_TRUE(disabledWhileOpen) << "left alone while the window was open";
        EXPECT_TRUE(buttonsEnabled()) << "enabled as the window closed";
        mics.back()->unplug();
        ASSERT_TRUE(waitFor([&] { return window->appState() == TAppState::Idle; }));
    }
    if (TAboutForm* about = TAboutForm::current())
        about->close();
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

// The toolkit's own frame (Wayland, where the compositor draws none) shows a maximise button whatever
// the window's flags say, and its click asks the window to be maximised; the window of fixed size stays
// as it is. Its flags leave the button out where the window manager draws the frame (X11).
TEST_F(MainFormTest, FixedSizeWindowIsNeverMaximised) {
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    ASSERT_EQ(window->minimumSize(), window->maximumSize());
    const QSize size = window->size();
    ASSERT_NE(window->windowHandle(), nullptr);
    window->windowHandle()->setWindowStates(Qt::WindowMaximized); // what the frame's button does
    EXPECT_TRUE(waitFor([&] { return window->windowHandle()->windowStates() == Qt::WindowNoState; }))
        << "window states " << window->windowHandle()->windowStates();
    EXPECT_TRUE(waitFor([&] { return window->size() == size; }));
}

// The names docks and task bars group the window by are the desktop entry's: the application's name is
// the X11 class the entry names as StartupWMClass (the window test under Xvfb reads it off the window),
// the desktop file name the entry's own name, which the toolkit sends as the Wayland app id.
TEST(ProgramIdentityTest, NamesAreTheDesktopEntrys) {
    QFile entry(QStringLiteral(PADMIST_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << PADMIST_DESKTOP_ENTRY;
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    const auto startupClass = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("StartupWMClass="));
    });
    ASSERT_NE(startupClass, lines.end()) << "no StartupWMClass";

    ProgramIdentity::apply();
    EXPECT_EQ(QGuiApplication::applicationName().toStdString(),
              startupClass->section(QLatin1Char('='), 1).trimmed().toStdString());
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(),
              QFileInfo(entry.fileName()).completeBaseName().toStdString());
    // A message box, which has no owner and no icon of its own, shows the program's.
    const QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), QStringLiteral("text"));
    EXPECT_FALSE(box.windowIcon().availableSizes().isEmpty());
    EXPECT_EQ(box.windowIcon().availableSizes(), Pictures::appIcon().availableSizes());
}

} // namespace
