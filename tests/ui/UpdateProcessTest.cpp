// The unattended update as a real program run: "padmist -update -quiet" with a microphone that calls for
// help flashes the base update file beside the program and ends by itself.
#include "ProgramProcessFixture.h"
#include "SimulatedMicrophone.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

class UpdateProcessTest : public ProgramProcessFixture {
protected:
    // A microphone that calls for help, with its loader back quickly unless told otherwise.
    std::unique_ptr<SimulatedMicrophone> plugMicrophoneThatNeedsAnUpdate(int loaderDelayMs = 200,
                                                                         int paceBytesPerSecond = 0) {
        SimulatedMicrophone::Config config;
        config.busFolder = bus.path();
        config.needsUpdate = true;
        config.firmwareVersion = QStringLiteral("1.20");
        config.loaderDelayMs = loaderDelayMs;
        config.rebootDelayMs = 200;
        config.flashDelayMs = 50;
        auto mic = std::make_unique<SimulatedMicrophone>(config);
        if (paceBytesPerSecond > 0) {
            // A slow line for the loader's transfer only.
            SimulatedMicrophone* m = mic.get();
            QObject::connect(m, &SimulatedMicrophone::loaderStarted, m, [m, paceBytesPerSecond] {
                SimulatedMicrophone::Faults faults = m->faults();
                faults.paceBytesPerSecond = paceBytesPerSecond;
                m->setFaults(faults);
            });
        }
        QObject::connect(mic.get(), &SimulatedMicrophone::commandReceived,
                         [this](const QByteArray& line) { received.append(QString::fromLatin1(line)); });
        QObject::connect(mic.get(), &SimulatedMicrophone::message,
                         [this](const QString& text) { micLog.append(text); });
        QString error;
        EXPECT_TRUE(mic->start(&error)) << error.toStdString();
        return mic;
    }

    void startProgram(const QStringList& args) {
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(PADMIST_EXE), args);
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // User plus system CPU time of the program so far, in seconds.
    double programCpuSeconds() {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(program.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        // Fields 14 and 15 (utime, stime) follow the command name, which is in parentheses.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
               double(::sysconf(_SC_CLK_TCK));
    }

    // The simulator runs on this thread's event loop, so wait by running it.
    static bool waitFor(const std::function<bool()>& condition, int ms) {
        return QTest::qWaitFor(condition, ms);
    }

    bool ended(int ms) {
        return waitFor([&] { return program.state() == QProcess::NotRunning; }, ms);
    }

    void expectClosedCleanly() {
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
        EXPECT_TRUE(logText().trimmed().endsWith(QStringLiteral("I Closing")))
            << logText().right(300).toStdString();
    }

    QStringList received;
    QStringList micLog;
};

TEST_F(UpdateProcessTest, UpdateQuietFlashesTheMicrophoneThatCallsForHelpAndEnds) {
    const auto micHolder = plugMicrophoneThatNeedsAnUpdate();
    SimulatedMicrophone& mic = *micHolder;

    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(PADMIST_EXE), {QStringLiteral("-update"), QStringLiteral("/QUIET")});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The simulator runs on this thread's event loop, so wait by running it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 60000))
        << "still running; log:\n" << logText().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();

    EXPECT_TRUE(received.contains(QStringLiteral("uload 5081T.BIN.uld")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mic.mode() == SimulatedMicrophone::Mode::Normal; }, 10000));
    EXPECT_FALSE(mic.values().needsUpdate);
    EXPECT_EQ(mic.values().firmwareVersion, QStringLiteral("1.0")) << "the base file's version";
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("Harlune/Padmist/5081T.BIN.uld"))));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Unattended update of a microphone that needs an update"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral(R"(\.\d\d\d E )")))) << "no error line:\n" << log.toStdString();
}

// A request to end while the program waits for the user to start the update of a microphone that calls
// for help: nothing has been sent to the microphone yet, so the program ends at once and leaves it alone.
TEST_F(UpdateProcessTest, RequestToEndBeforeTheLoadCommandEndsAtOnce) {
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        received.clear();
        const auto mic = plugMicrophoneThatNeedsAnUpdate();
        startProgram({QStringLiteral("-update")}); // not quiet: it asks before the update
        // The call for help suspends the device manager, then the question waits for the user.
        ASSERT_TRUE(
            waitFor([&] { return logText().contains(QStringLiteral("Device Manager: Suspend.")); }, 20000))
            << logText().toStdString();
        QTest::qWait(200);
        ASSERT_EQ(program.state(), QProcess::Running);

        QElapsedTimer sinceRequest;
        sinceRequest.start();
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), sig), 0);
        ASSERT_TRUE(ended(10000)) << logText().toStdString();
        EXPECT_LT(sinceRequest.elapsed(), 2000);
        expectClosedCleanly();
        EXPECT_FALSE(received.contains(QStringLiteral("uload 5081T.BIN.uld")))
            << received.join(u'|').toStdString();
        EXPECT_EQ(mic->mode(), SimulatedMicrophone::Mode::NeedsUpdate);
        QFile::remove(dataFolder() + QStringLiteral("/diagnostic.log"));
    }
}

// Once the microphone has been sent to its loader, a request to end lets the update finish and the program
// ends after it. Waiting for the loader meanwhile takes next to no CPU; a transfer in progress is finished.
TEST_F(UpdateProcessTest, RequestToEndAfterTheLoadCommandLetsTheUpdateFinish) {
    struct Case {
        const char* phase;
        int sig;
        int loaderDelayMs;
        int paceBytesPerSecond;
        const char* trigger; // a line of the simulator's log
    };
    for (const Case& c : {Case{"waiting for the loader", SIGTERM, 6000, 0, "rebooting into the loader"},
                          Case{"transferring", SIGHUP, 200, 20000, "key set received"}}) {
        SCOPED_TRACE(c.phase);
        received.clear();
        micLog.clear();
        QFile::remove(dataFolder() + QStringLiteral("/diagnostic.log"));
        const auto mic = plugMicrophoneThatNeedsAnUpdate(c.loaderDelayMs, c.paceBytesPerSecond);
        startProgram({QStringLiteral("-update"), QStringLiteral("-quiet")});
        const auto triggered = [&] {
            return std::any_of(micLog.begin(), micLog.end(),
                               [&](const QString& line) { return line.contains(QLatin1String(c.trigger)); });
        };
        ASSERT_TRUE(waitFor(triggered, 30000)) << micLog.join(u'\n').toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), c.sig), 0);

        if (c.loaderDelayMs > 3000) {
            // The program waits for its microphone to come back (the pause after the load command, then
            // the wait for the device): only timers run. A busy wait would take the whole second.
            QTest::qWait(300);
            const double before = programCpuSeconds();
            QTest::qWait(1500);
            const double after = programCpuSeconds();
            ASSERT_EQ(program.state(), QProcess::Running) << "the update is still running";
            EXPECT_GE(before, 0);
            EXPECT_LT(after - before, 0.2) << "CPU seconds while waiting";
        }

        ASSERT_TRUE(ended(60000)) << logText().toStdString();
        expectClosedCleanly();
        ASSERT_TRUE(waitFor([&] { return mic->mode() == SimulatedMicrophone::Mode::Normal; }, 10000));
        EXPECT_EQ(mic->values().firmwareVersion, QStringLiteral("1.0")) << "flashed with the base file";
        EXPECT_FALSE(mic->values().needsUpdate);
    }
}

} // namespace
