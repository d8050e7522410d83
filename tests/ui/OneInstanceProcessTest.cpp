// One instance with two real program processes: the second hands over and ends, leaving no trace.
#include "ProgramProcessFixture.h"

#include <QTest>

#include <csignal>

namespace {

class OneInstanceProcessTest : public ProgramProcessFixture {
protected:
    QStringList sockets() { return QDir(runtime.path()).entryList({QStringLiteral("*.sock")}, QDir::System); }
};

TEST_F(OneInstanceProcessTest, SecondStartHandsOverAndLeavesNoTrace) {
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PADMIST_EXE), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().count(QStringLiteral("Started. v")) == 1 && sockets().size() == 1; },
                                20000))
        << logText().toStdString();
    const QString logBefore = logText();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(PADMIST_EXE), {QStringLiteral("update"), QString(400, QLatin1Char('x'))});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());

    QTest::qWait(200); // the log writer of the first may still be flushing; nothing of the second may come
    EXPECT_EQ(logText(), logBefore) << "the second process wrote no log line";
    EXPECT_EQ(sockets().size(), 1);
    EXPECT_EQ(program.state(), QProcess::Running);
}

// A request to end from outside (logout, Ctrl-C, a closed terminal) closes the program as its window
// would: the log gets "Closing" and the one-instance socket goes, so the next start is a first instance.
TEST_F(OneInstanceProcessTest, TerminationSignalClosesTheProgramCleanly) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        const int startsBefore = static_cast<int>(logText().count(QStringLiteral("Started. v")));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PADMIST_EXE), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return logText().count(QStringLiteral("Started. v")) == startsBefore + 1 && sockets().size() == 1;
        }, 20000)) << logText().toStdString();

        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), sig), 0);
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(logText().trimmed().endsWith(QStringLiteral("I Closing"))) << logText().right(200).toStdString();
        EXPECT_TRUE(sockets().isEmpty()) << sockets().join(u' ').toStdString();
    }
}

} // namespace
