// One instance with two real program processes: the second hands over and ends, leaving no trace.
#include "ProgramProcessFixture.h"

#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include <time.h>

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
        return std::count_if(starts.begin(), starts.end(),
                             [](const auto& p) { return p->state() != QProcess::NotRunning; });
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

// ----- Bringing the running window forward on a real X server with a window manager ----------------

// Runs a tool and gives its standard output.
QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The windows after "# " in xprop's answer for a WINDOW property.
QList<quint32> windowIds(const QString& xpropLine) {
    QList<quint32> ids;
    const qsizetype hash = xpropLine.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return ids;
    for (const QString& part : xpropLine.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const quint32 id = part.trimmed().toUInt(&ok, 16);
        if (ok)
            ids.append(id);
    }
    return ids;
}

class WindowActivationProcessTest : public ProgramProcessFixture {
protected:
    void SetUp() override {
        ProgramProcessFixture::SetUp();
        for (const char* tool : {"Xvfb", "openbox", "xprop", "xterm"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/deps.sh test installs it)";
        }
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
        if (!xvfb.waitForStarted(10000))
            GTEST_SKIP() << "Xvfb cannot start here";
        while (!xvfb.canReadLine()) {
            if (!xvfb.waitForReadyRead(15000))
                GTEST_SKIP() << "Xvfb cannot run here: " << xvfb.readAllStandardError().toStdString();
        }
        env.insert(QStringLiteral("DISPLAY"),
                   QLatin1Char(':') + QString::fromUtf8(xvfb.readLine()).trimmed());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Xvfb names its display a moment before it takes connections now and then (about one start in 25
        // on a busy machine); a window manager started then cannot open it and ends at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !xprop({QStringLiteral("-root")}).isEmpty(); }, 20000))
            << "Xvfb takes no connections on " << env.value(QStringLiteral("DISPLAY")).toStdString();
        windowManager.setProcessEnvironment(env);
        windowManager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(windowManager.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !windowIds(
                            xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}))
                            .isEmpty();
            },
            20000))
            << "openbox did not come up on " << env.value(QStringLiteral("DISPLAY")).toStdString()
            << " (running: " << (windowManager.state() == QProcess::Running) << ", exit code "
            << windowManager.exitCode() << "); xprop: "
            << xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).toStdString()
            << "; openbox said: " << windowManager.readAllStandardOutput().toStdString()
            << windowManager.readAllStandardError().toStdString();
    }
    void TearDown() override {
        ProgramProcessFixture::TearDown();
        for (QProcess* p : {&windowManager, &xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    QString xprop(const QStringList& args) { return run(QStringLiteral("xprop"), args, env); }
    quint32 activeWindow() {
        const QList<quint32> ids =
            windowIds(xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
        return ids.isEmpty() ? 0 : ids.first();
    }
    // The managed window of a process, 0 while it has none.
    quint32 windowOf(qint64 pid) {
        for (quint32 id : windowIds(xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")}))) {
            const QString line =
                xprop({QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_PID")});
            if (line.section(QLatin1Char('='), 1).trimmed() == QString::number(pid))
                return id;
        }
        return 0;
    }
    // The X server's time now: milliseconds of the monotonic clock, as the server counts them.
    static quint32 serverTimeNow() {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return quint32(quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1000000);
    }

    QProcess xvfb;
    QProcess windowManager;
};

TEST_F(WindowActivationProcessTest, SecondStartBringsTheRunningWindowToTheFront) {
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PADMIST_EXE), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    quint32 programWindow = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (programWindow = windowOf(program.processId())) != 0; }, 30000));

    // Without a launcher's token, and with the startup id a launcher gives (its time stamp a moment ago).
    for (const bool withStartupId : {false, true}) {
        SCOPED_TRACE(withStartupId ? "startup id" : "no token");
        // Another window, newly mapped, is the active one first.
        QProcess other;
        other.setProcessEnvironment(env);
        other.start(QStringLiteral("xterm"), {});
        ASSERT_TRUE(other.waitForStarted(10000));
        quint32 otherWindow = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                otherWindow = windowOf(other.processId());
                return otherWindow != 0 && activeWindow() == otherWindow;
            },
            30000))
            << "the other window did not become active";

        QProcessEnvironment secondEnv = env;
        if (withStartupId)
            secondEnv.insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                             QStringLiteral("launcher-1-test-padmist-0_TIME") +
                                 QString::number(serverTimeNow() - 50));
        QProcess second;
        second.setProcessEnvironment(secondEnv);
        second.start(QStringLiteral(PADMIST_EXE), {});
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == programWindow; }, 10000))
            << "active: " << std::hex << activeWindow() << ", program window: " << programWindow;
        other.kill();
        other.waitForFinished(5000);
    }
}

// The desktop entry's value of `key`.
QString desktopEntryValue(const QString& key) {
    QFile entry(QStringLiteral(PADMIST_DESKTOP_ENTRY));
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

// Docks and task bars put a window under the desktop entry whose StartupWMClass is the window's class
// (the Wayland app id, the entry's file name, is checked in MainFormTest). The window manager offers no
// maximising: the window has a fixed size and its flags leave the button out.
TEST_F(WindowActivationProcessTest, WindowBelongsToItsDesktopEntryAndCannotBeMaximised) {
    const QString startupClass = desktopEntryValue(QStringLiteral("StartupWMClass"));
    ASSERT_FALSE(startupClass.isEmpty()) << "no StartupWMClass in " << PADMIST_DESKTOP_ENTRY;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PADMIST_EXE), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    quint32 programWindow = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (programWindow = windowOf(program.processId())) != 0; }, 30000));
    const QString id = QString::number(programWindow);

    EXPECT_EQ(xprop({QStringLiteral("-id"), id, QStringLiteral("WM_CLASS")}).trimmed().toStdString(),
              QStringLiteral("WM_CLASS(STRING) = \"%1\", \"%1\"").arg(startupClass).toStdString());

    // What the window manager offers, as it reads the window's size hints and frame hints.
    const QString actions = xprop({QStringLiteral("-id"), id, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"))) << actions.toStdString();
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
