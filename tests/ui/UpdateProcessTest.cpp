// The unattended update as a real program run: "padmist -update -quiet" with a microphone that calls for
// help flashes the base update file beside the program and ends by itself.
#include "ProgramProcessFixture.h"
#include "SimulatedMicrophone.h"

#include <QRegularExpression>
#include <QTest>

namespace {

class UpdateProcessTest : public ProgramProcessFixture {};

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
