// The padmist-micsim program as a developer runs it from a shell.
#include "MicSimTestSupport.h"
#include "SimulatedMicrophone.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString program = QStringLiteral(MICSIM_EXECUTABLE);

TEST(MicSimProgram, HelpDocumentsEveryOptionAndControlCommand) {
    QProcess p;
    // Runs the real executable, so the check covers the text a user sees. Each word is looked up
    // on its own, which leaves the layout of the help free to change, and a failure names the
    // missing word.
    p.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* word : {"--bus", "--control", "--needs-update", "--silent", "--delay", "--chunks", "--noise",
                             "--flood", "--pace", "--loader-delay", "--line-end", "--default-name", "--state",
                             "replug [MS]", "silent on|off", "chunks SIZES", "noise on|off", "flood on|off",
                             "battery PERCENT", "needs-update on|off", "pace BYTES_PER_S", "quit", "uload <file>"})
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
}

TEST(MicSimProgram, PlugsInFromOneCommandAndCleansUpOnSignalOrQuit) {
    QTemporaryDir bus;
    const QString device = QDir(bus.path()).filePath(QStringLiteral("COM1.dev"));
    const QString fifo = QDir(bus.path()).filePath(QStringLiteral("mic.ctl"));
    // Both rounds share one bus folder. The second relies on the first having removed its files,
    // since leftovers would satisfy the wait for startup too early.
    for (const bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "quit");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PADMIST_VIRTUAL_BUS"), bus.path());
        p.setProcessEnvironment(env);
        p.start(program, {QStringLiteral("--control"), fifo, QStringLiteral("--name"), QStringLiteral("Shell")});
        ASSERT_TRUE(p.waitForStarted(10000));
        // A started process has not necessarily published its port yet, so the test waits for both
        // files to appear.
        ASSERT_TRUE(waitFor([&] { return QFile::exists(device) && QFile::exists(fifo); }, 10000))
            << p.readAllStandardError().constData();

        // It speaks the protocol on the published path.
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Takes everything after the key and trims the line end, so DevicePath must be the last
        // entry in the file.
        const QString path = text.section(QStringLiteral("DevicePath="), 1).trimmed();
        SerialClient client;
        ASSERT_TRUE(client.open(path));
        // Only the name was given on the command line; the other fields are the simulator's
        // defaults.
        EXPECT_EQ(client.ask("summary\r"), "summary=Shell,HL50810001,1.20,0,1,3,85\r\n");
        client.close();

        if (bySignal) {
            ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        } else {
            // Opening a FIFO for writing blocks until a reader has it open, so the command cannot
            // be written before the program listens.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "quit\n", 5), 5);
            ::close(fd);
        }
        ASSERT_TRUE(p.waitForFinished(10000));
        // A process killed by an unhandled SIGTERM would report CrashExit, so this shows that the
        // signal led to an orderly end.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(device));
        EXPECT_FALSE(QFile::exists(fifo));
        EXPECT_FALSE(QFile::exists(QDir(bus.path()).filePath(QStringLiteral("COM1.claim"))));
    }
}

TEST(MicSimProgram, RefusesToStartWithoutABus) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable may be set in the shell that runs the tests, and the child would inherit it.
    env.remove(QStringLiteral("PADMIST_VIRTUAL_BUS"));
    p.setProcessEnvironment(env);
    p.start(program, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("bus"));
}

} // namespace
