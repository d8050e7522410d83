// A request to end while the message of a command ended by an unplug is open: the message waits outside
// the USB monitor's hand-over, so the program closes as usual, within moments.
#include "ProgramProcessFixture.h"
#include "SimulatedMicrophone.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>

namespace {

class PendingCommandProcessTest : public ProgramProcessFixture {
protected:
    // The simulator runs on this thread's event loop, so wait by running it.
    bool waitForLine(const QByteArray& prefix, int ms) {
        return QTest::qWaitFor(
            [&] {
                output += program.readAllStandardOutput();
                return output.startsWith(prefix) || output.contains(QByteArray('\n' + prefix));
            },
            ms);
    }
    QByteArray output;
};

TEST_F(PendingCommandProcessTest, TerminationSignalWhileTheMessageIsOpenEndsTheProgram) {
    SimulatedMicrophone::Config config;
    config.busFolder = bus.path();
    SimulatedMicrophone mic(config);
    QString error;
    ASSERT_TRUE(mic.start(&error)) << error.toStdString();

    // The key set file the update check wants; the program has its copy beside it.
    QFile keySet(dataFolder() + QStringLiteral("/keyset1.txt"));
    ASSERT_TRUE(keySet.open(QIODevice::WriteOnly));
    keySet.write("keys");
    keySet.close();

    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PENDING_COMMAND_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(waitForLine("shown", 20000)) << output.toStdString() << logText().toStdString();

    SimulatedMicrophone::Faults faults = mic.faults();
    faults.silent = true;
    mic.setFaults(faults);
    program.write("send\n");
    ASSERT_TRUE(waitForLine("pending", 10000)) << output.toStdString();
    mic.unplug();
    ASSERT_TRUE(waitForLine("message ", 10000)) << output.toStdString();
    // The removal has reached the window before the message: it shows its start page (state Idle).
    EXPECT_TRUE(output.contains("message 0")) << output.toStdString();

    QElapsedTimer sinceRequest;
    sinceRequest.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 10000));
    EXPECT_LT(sinceRequest.elapsed(), 2000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(logText().trimmed().endsWith(QStringLiteral("I Closing")))
        << logText().right(300).toStdString();
}

} // namespace
