// The main window's notifications against python3-dbusmock's notification service on a bus of the
// test's own: an update found while the window is minimised is told; the notice's "Update Now" brings
// the window up and opens the update, and the end of that update, while the window is minimised again,
// is told too. A window in front tells nothing.
#include "WindowNotifications.h"
#include "DesktopNotifier.h"
#include "FirmwareUpdateFrm.h"
#include "FirmwareUpdater.h"
#include "MockBus.h"
#include "UpdateCheck.h"
#include "WindowsFixture.h"

#include <QDBusMessage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

const QString samples = QStringLiteral(PADMIST_SAMPLES_DIR "/");
const QString notifyService = QStringLiteral("org.freedesktop.Notifications");
const QString notifyPath = QStringLiteral("/org/freedesktop/Notifications");

QByteArray sample(const QString& name) {
    QFile file(samples + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

class WindowNotificationsTest : public WindowsFixture {
protected:
    void SetUp() override {
        const QString problem = notifications.start();
        if (!problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();
        const QString failed =
            notifications.startTemplate(QStringLiteral("notification_daemon"), notifyService,
                                        QStringLiteral("{\"capabilities\": \"body actions\"}"));
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        // The flashing library finds the microphone's device through the virtual bus, as the program does.
        qputenv("PADMIST_VIRTUAL_BUS", bus.path().toUtf8());
        WindowsFixture::SetUp();
        window->updater().dialogTimings = {100, 5000, 5000, 10, 60000};
        window->updater().programFolder = samples;
        window->notifications().setNotifier(std::make_unique<TDesktopNotifier>(notifications.connection()));
        window->notifications().settings.readyPollMs = 10;
    }
    void TearDown() override {
        WindowsFixture::TearDown();
        qunsetenv("PADMIST_VIRTUAL_BUS");
    }

    // A newer firmware file already downloaded; the update service is not reached.
    void prepareUpdateCheck() override {
        writeDataFile(QStringLiteral("keyset1.txt"), sample(QStringLiteral("keyset1.txt")));
        writeDataFile(QStringLiteral("options.ini"), "[General]\r\nharluneServerURL=http://127.0.0.1:1/\r\n");
        writeDataFile(QStringLiteral("5081_T_AB_1_30.bin.uld"),
                      sample(QStringLiteral("5081_T_AB_1_30.bin.uld")));
    }

    SimulatedMicrophone& plugQuickLoader() {
        return plug(QStringLiteral("PID_5081"), [](SimulatedMicrophone::Config& c) {
            c.loaderDelayMs = 200;
            c.rebootDelayMs = 200;
            c.flashDelayMs = 50;
            c.firmwareVersion = QStringLiteral("1.20");
        });
    }

    // Summary and body of each notice the service was given, and the ids it closed.
    QStringList notices() {
        QStringList out;
        for (const auto& call : notifications.calls(notifyService, notifyPath))
            if (call.method == QLatin1String("Notify"))
                out << call.args.at(3).toString() + QStringLiteral(" | ") + call.args.at(4).toString();
        return out;
    }
    QList<uint> closedIds() {
        QList<uint> out;
        for (const auto& call : notifications.calls(notifyService, notifyPath))
            if (call.method == QLatin1String("CloseNotification"))
                out << call.args.at(0).toUInt();
        return out;
    }

    TMockBus notifications;
};

// The check may end before any microphone has answered: the newer file is there, but nothing is told
// until a microphone it is newer for is known, and then once, with its name.
TEST_F(WindowNotificationsTest, NothingIsToldBeforeAMicrophoneHasAnswered) {
    window->showMinimized();
    ASSERT_TRUE(waitFor([&] { return window->updater().updateCheckFinished(); }));
    waitFor([] { return false; }, 300); // time for a notice that should not be sent
    EXPECT_EQ(notices(), QStringList());
    plugQuickLoader();
    ASSERT_TRUE(waitFor([&] { return !notices().isEmpty(); }, 20000));
    waitFor([] { return false; }, 300); // time for a second notice that should not be sent
    EXPECT_EQ(notices(),
              QStringList{QStringLiteral("A firmware update is available for Front Desk | Version 1.30 is "
                                         "ready to install; the microphone has 1.20.")});
}

TEST_F(WindowNotificationsTest, UpdateFoundWhileMinimisedIsToldAndItsUpdateNowFlashesWithANoticeAtTheEnd) {
    window->showMinimized();
    SimulatedMicrophone& mic = plugQuickLoader();
    const QString available = QStringLiteral("A firmware update is available for Front Desk | Version 1.30 "
                                             "is ready to install; the microphone has 1.20.");
    ASSERT_TRUE(waitFor([&] { return notices().contains(available); }, 20000))
        << notices().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(notices().size(), 1) << notices().join(QLatin1Char('\n')).toStdString();

    // "Update Now" in the notice: the window comes up and opens the update, as its own button does. The
    // user starts it and turns to something else meanwhile.
    bool dialogOpened = false;
    driver.on<TFirmwareUpdateForm>([&](TFirmwareUpdateForm& dialog) {
        dialogOpened = true;
        EXPECT_FALSE(window->isMinimized());
        window->showMinimized();
        dialog.findChild<QPushButton*>(QStringLiteral("startBttn"))->click();
    });
    // The message box of the end waits for the user, who is not looking: the notice is out before it.
    const QString finished = QStringLiteral("Update finished | The firmware of Front Desk was updated.");
    QString boxText;
    bool toldBeforeTheBox = false;
    driver.on<QMessageBox>([&](QMessageBox& box) {
        boxText = box.text();
        toldBeforeTheBox = notices().contains(finished);
        box.button(QMessageBox::Ok)->click();
    });
    const QDBusMessage reply =
        notifications.mockCall(notifyService, notifyPath, QStringLiteral("EmitSignal"),
                               {QString(), QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                                QVariant::fromValue(QVariantList{1u, QStringLiteral("update-now")})});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(waitFor([&] { return notices().contains(finished); }, 70000))
        << notices().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogOpened);
    EXPECT_TRUE(waitFor([&] { return driver.done(); }));
    EXPECT_EQ(boxText, QStringLiteral("The microphone has been successfully updated."));
    EXPECT_TRUE(toldBeforeTheBox);
    EXPECT_TRUE(closedIds().contains(1u)) << "the notice of the update taken stays on the screen";
    EXPECT_TRUE(waitFor([&] { return mic.values().firmwareVersion == QStringLiteral("1.30"); }));
}

// The user sees the window: the window's own label and button say it, nothing else.
TEST_F(WindowNotificationsTest, AWindowInFrontTellsNothing) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    plugQuickLoader();
    ASSERT_TRUE(waitFor([&] { return ui().updateNowBttn->isEnabled(); }, 20000));
    // The notice would be sent from the next turns of the event loop.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(notices().isEmpty()) << notices().join(QLatin1Char('\n')).toStdString();
}

// "-updatenow" from a later start before the microphone is there: the update opens once it is.
TEST_F(WindowNotificationsTest, UpdateNowSwitchWaitsForTheMicrophone) {
    window->notifications().handleSwitches({QStringLiteral("-updatenow")});
    EXPECT_TRUE(window->notifications().updateNowPending());
    bool dialogOpened = false;
    driver.on<TFirmwareUpdateForm>([&](TFirmwareUpdateForm& dialog) {
        dialogOpened = true;
        dialog.reject();
    });
    plugQuickLoader();
    ASSERT_TRUE(waitFor([&] { return dialogOpened; }, 20000));
    EXPECT_FALSE(window->notifications().updateNowPending());
}

} // namespace
