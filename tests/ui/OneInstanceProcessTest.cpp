// One instance with two real program processes: the second hands over and ends, leaving no trace.
#include "ProgramProcessFixture.h"

#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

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

// Starts at the same moment: exactly one becomes the program's window, every other one hands over to it
// and ends with status 0.
TEST_F(OneInstanceProcessTest, TenStartsAtOnceGiveOneWindow) {
    constexpr int Starts = 10;
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < Starts; ++i) {
        starts.push_back(std::make_unique<QProcess>());
        starts.back()->setProcessEnvironment(env);
    }
    for (auto& p : starts)
        p->start(QStringLiteral(PADMIST_EXE), {});
    for (auto& p : starts)
        ASSERT_TRUE(p->waitForStarted(10000));
    const auto running = [&] {
        return std::count_if(starts.begin(), starts.end(), [](const auto& p) { return p->state() != QProcess::NotRunning; });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return running() == 1; }, 60000)) << running() << " still running";
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().count(QStringLiteral("Started. v")) >= 1; }, 20000));
    for (auto& p : starts) {
        if (p->state() != QProcess::NotRunning)
            continue;
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    QTest::qWait(200); // a late second window would have written its start line by now
    EXPECT_EQ(logText().count(QStringLiteral("Started. v")), 1) << logText().toStdString();
    EXPECT_EQ(sockets().size(), 1);
    for (auto& p : starts) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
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
