// The unattended update as a real program run: "padmist -update -quiet" with a microphone that calls for
// help flashes the base update file beside the program and ends by itself.
#include "SimulatedMicrophone.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class UpdateProcessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid() && data.isValid() && bus.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("PADMIST_VIRTUAL_BUS"), bus.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No update service: the check fails at once and changes nothing.
        const QString folder = data.filePath(QStringLiteral("Harlune/Padmist"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile options(folder + QStringLiteral("/options.ini"));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[General]\r\nharluneServerURL=http://127.0.0.1:1/\r\n");
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    QString logText() {
        QFile log(data.filePath(QStringLiteral("Harlune/Padmist/diagnostic.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir runtime;
    QTemporaryDir data;
    QTemporaryDir bus;
    QProcessEnvironment env;
    QProcess program;
};

TEST_F(UpdateProcessTest, UpdateQuietFlashesTheMicrophoneThatCallsForHelpAndEnds) {
    SimulatedMicrophone::Config config;
    config.busFolder = bus.path();
    config.needsUpdate = true;
    config.firmwareVersion = QStringLiteral("1.20");
    config.loaderDelayMs = 200;
    config.rebootDelayMs = 200;
    config.flashDelayMs = 50;
    SimulatedMicrophone mic(config);
    QStringList received;
    QObject::connect(&mic, &SimulatedMicrophone::commandReceived,
                     [&](const QByteArray& line) { received.append(QString::fromLatin1(line)); });
    QString error;
    ASSERT_TRUE(mic.start(&error)) << error.toStdString();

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

} // namespace
