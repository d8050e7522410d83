// The background check as the user's systemd runs it: padmist-cli check-update --notify --skip-metered
// as a process, a simulated microphone with older firmware than the file downloaded before, and a bus of
// the test's own where python3-dbusmock stands in for the notification service and NetworkManager.
// "Update Now" in the notice reaches the window the user has opened meanwhile (the real program).
#include "MockBus.h"
#include "ProgramProcessFixture.h"
#include "SimulatedMicrophone.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QTest>

namespace {

const QString samples = QStringLiteral(PADMIST_SAMPLES_DIR "/");
const QString notifyService = QStringLiteral("org.freedesktop.Notifications");
const QString notifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString nmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString nmPath = QStringLiteral("/org/freedesktop/NetworkManager");

class CheckUpdateNotifyTest : public ProgramProcessFixture {
protected:
    void SetUp() override {
        ProgramProcessFixture::SetUp();
        const QString problem = desktop.start();
        if (!problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();
        QString failed = desktop.startTemplate(QStringLiteral("notification_daemon"), notifyService,
                                               QStringLiteral("{\"capabilities\": \"body actions\"}"));
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        failed = desktop.startTemplate(QStringLiteral("networkmanager"), nmService);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        setMetered(2);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desktop.address());
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), desktop.address());
        // "padmist" on the PATH is the real program, through a script that notes how it was started.
        ASSERT_TRUE(bin.isValid());
        QFile wrapper(bin.filePath(QStringLiteral("padmist")));
        ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
        wrapper.write("#!/bin/sh\necho \"$* token=$XDG_ACTIVATION_TOKEN\" >> \"" +
                      bin.filePath(QStringLiteral("starts")).toUtf8() +
                      "\"\nexec '" PADMIST_EXE "' \"$@\"\n");
        wrapper.close();
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        for (const QString& name : {QStringLiteral("keyset1.txt"), QStringLiteral("5081_T_AB_1_30.bin.uld")})
            ASSERT_TRUE(QFile::copy(samples + name, dataFolder() + QLatin1Char('/') + name));

        SimulatedMicrophone::Config config;
        config.busFolder = bus.path();
        config.name = QStringLiteral("Room 5");
        config.firmwareVersion = QStringLiteral("1.20");
        mic = std::make_unique<SimulatedMicrophone>(config);
        QString error;
        ASSERT_TRUE(mic->start(&error)) << error.toStdString();
    }
    void TearDown() override {
        if (cli.state() != QProcess::NotRunning) {
            cli.kill();
            cli.waitForFinished(5000);
        }
        ProgramProcessFixture::TearDown();
    }

    void setMetered(uint value) {
        const QDBusMessage reply = desktop.mockCall(
            nmService, nmPath, QStringLiteral("AddProperty"),
            {nmService, QStringLiteral("Metered"), QVariant::fromValue(QDBusVariant(value))});
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
        QDBusMessage set = QDBusMessage::createMethodCall(
            nmService, nmPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << nmService << QStringLiteral("Metered") << QVariant::fromValue(QDBusVariant(value));
        ASSERT_EQ(desktop.connection().call(set).type(), QDBusMessage::ReplyMessage);
    }

    void startCli(const QStringList& options) {
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(CLI_EXE), QStringList{QStringLiteral("--timeout"), QStringLiteral("2"),
                                                       QStringLiteral("check-update")} +
                                               options);
        ASSERT_TRUE(cli.waitForStarted(10000));
    }
    // The simulator runs on this thread: every wait runs the event loop.
    bool waitFor(const std::function<bool()>& condition, int ms = 30000) {
        return QTest::qWaitFor(condition, ms);
    }
    bool cliEnded(int ms = 60000) {
        return waitFor([&] { return cli.state() == QProcess::NotRunning; }, ms);
    }
    QString cliOutput() {
        output += QString::fromUtf8(cli.readAllStandardOutput());
        return output;
    }

    // The Notify calls as "summary | body", with the id the stand-in gave each (1, 2, ...).
    QStringList notices() {
        QStringList out;
        for (const auto& call : desktop.calls(notifyService, notifyPath))
            if (call.method == QLatin1String("Notify"))
                out << call.args.at(3).toString() + QStringLiteral(" | ") + call.args.at(4).toString();
        return out;
    }
    void emitNotificationSignal(const QString& name, const QVariantList& args) {
        const QDBusMessage reply = desktop.mockCall(
            notifyService, notifyPath, QStringLiteral("EmitSignal"),
            {QString(), name,
             name == QLatin1String("NotificationClosed") ? QStringLiteral("uu") : QStringLiteral("us"),
             QVariant::fromValue(args)});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QString starts() const {
        QFile file(bin.filePath(QStringLiteral("starts")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    const QString available = QStringLiteral("A firmware update is available for Room 5 | Version 1.30 is "
                                             "ready to install; the microphone has 1.20.");
    TMockBus desktop;
    QTemporaryDir bin;
    std::unique_ptr<SimulatedMicrophone> mic;
    QProcess cli;
    QString output;
};

// On a metered connection the service is left alone (asked, the address where nothing listens would
// make the command fail) and the file already here is still offered; the command ends once the notice
// is closed.
TEST_F(CheckUpdateNotifyTest, MeteredConnectionSkipsTheServiceAndTheNoticeStillGoesOut) {
    setMetered(1);
    startCli({QStringLiteral("--notify"), QStringLiteral("--skip-metered")});
    ASSERT_TRUE(waitFor([&] { return notices().contains(available); })) << cliOutput().toStdString();
    EXPECT_EQ(cli.state(), QProcess::Running) << "the command waits for the answer";
    emitNotificationSignal(QStringLiteral("NotificationClosed"), {1u, 2u});
    ASSERT_TRUE(cliEnded()) << cliOutput().toStdString();
    EXPECT_EQ(cli.exitCode(), 0) << cliOutput().toStdString();
    EXPECT_TRUE(cliOutput().contains(QStringLiteral("Update service: not asked: the connection is metered")))
        << cliOutput().toStdString();
    EXPECT_TRUE(cliOutput().contains(QStringLiteral("desktop notification shown")))
        << cliOutput().toStdString();
    EXPECT_TRUE(starts().isEmpty()) << "closing the notice starts nothing";

    // Guess-yes counts too; not metered, the service is asked (and not reached here).
    output.clear();
    setMetered(3);
    startCli({QStringLiteral("--skip-metered")});
    ASSERT_TRUE(cliEnded());
    EXPECT_TRUE(cliOutput().contains(QStringLiteral("the connection is probably metered")))
        << cliOutput().toStdString();
    output.clear();
    setMetered(4);
    startCli({QStringLiteral("--skip-metered")});
    ASSERT_TRUE(cliEnded());
    EXPECT_EQ(cli.exitCode(), 1) << cliOutput().toStdString();
    EXPECT_TRUE(cliOutput().contains(QStringLiteral("Update service: not reached")))
        << cliOutput().toStdString();
    EXPECT_EQ(notices().size(), 1) << "no notice without --notify";
}

// The notice is shown, the user opens the window meanwhile, and "Update Now" in the notice reaches that
// window: the command starts the program with -updatenow and the token, which hands it to the running
// window, and the window opens the update of its microphone. With the window open, a new check does
// nothing.
TEST_F(CheckUpdateNotifyTest, UpdateNowReachesTheWindowOpenedMeanwhile) {
    // As the user unit runs it; metered, so that the service where nothing listens is not asked.
    setMetered(1);
    startCli({QStringLiteral("--notify"), QStringLiteral("--skip-metered")});
    ASSERT_TRUE(waitFor([&] { return notices().contains(available); })) << cliOutput().toStdString();

    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(PADMIST_EXE), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The command's connection is in the log before the window's.
    ASSERT_TRUE(waitFor([&] {
        return logText().count(QStringLiteral("Device Manager: Connected OK.")) >= 2;
    })) << logText().toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(CLI_EXE), {QStringLiteral("check-update"), QStringLiteral("--notify")});
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().contains("The window is open"));

    emitNotificationSignal(QStringLiteral("ActivationToken"), {1u, QStringLiteral("token-7")});
    emitNotificationSignal(QStringLiteral("ActionInvoked"), {1u, QStringLiteral("update-now")});
    ASSERT_TRUE(cliEnded()) << cliOutput().toStdString();
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_TRUE(
        cliOutput().contains(QStringLiteral("Update Now chosen: the window was asked to open the update")))
        << cliOutput().toStdString();
    EXPECT_TRUE(waitFor([&] { return starts() == QStringLiteral("-updatenow token=token-7\n"); }))
        << starts().toStdString();
    EXPECT_TRUE(waitFor([&] {
        return logText().contains(QStringLiteral("Update Now: the update of the connected microphone opens"));
    })) << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("Update Now asked for by the -updatenow switch")));
    EXPECT_EQ(program.state(), QProcess::Running) << "the running window took it";
}

} // namespace
