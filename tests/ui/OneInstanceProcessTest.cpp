// One instance with two real program processes: the second hands over and ends, leaving no trace.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class OneInstanceProcessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid() && data.isValid() && bus.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("PADMIST_VIRTUAL_BUS"), bus.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The first instance runs its update check: against an address where nothing listens, never the
        // real service.
        ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("Harlune/Padmist"))));
        QFile options(data.filePath(QStringLiteral("Harlune/Padmist/options.ini")));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[General]\r\nharluneServerURL=http://127.0.0.1:1/\r\n");
    }
    void TearDown() override {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
    QString logText() {
        QFile log(data.filePath(QStringLiteral("Harlune/Padmist/diagnostic.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    QStringList sockets() { return QDir(runtime.path()).entryList({QStringLiteral("*.sock")}, QDir::System); }

    QTemporaryDir runtime;
    QTemporaryDir data;
    QTemporaryDir bus;
    QProcessEnvironment env;
    QProcess first;
};

TEST_F(OneInstanceProcessTest, SecondStartHandsOverAndLeavesNoTrace) {
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(PADMIST_EXE), {});
    ASSERT_TRUE(first.waitForStarted(10000));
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
    EXPECT_EQ(first.state(), QProcess::Running);
}

// A request to end from outside (logout, Ctrl-C, a closed terminal) closes the program as its window
// would: the log gets "Closing" and the one-instance socket goes, so the next start is a first instance.
TEST_F(OneInstanceProcessTest, TerminationSignalClosesTheProgramCleanly) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        const int startsBefore = static_cast<int>(logText().count(QStringLiteral("Started. v")));
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(PADMIST_EXE), {});
        ASSERT_TRUE(first.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return logText().count(QStringLiteral("Started. v")) == startsBefore + 1 && sockets().size() == 1;
        }, 20000)) << logText().toStdString();

        ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), sig), 0);
        ASSERT_TRUE(first.waitForFinished(15000));
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first.exitCode(), 0);
        EXPECT_TRUE(logText().trimmed().endsWith(QStringLiteral("I Closing"))) << logText().right(200).toStdString();
        EXPECT_TRUE(sockets().isEmpty()) << sockets().join(u' ').toStdString();
    }
}

} // namespace
