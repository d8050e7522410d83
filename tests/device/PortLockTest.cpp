// The port lock names its holder to whoever it refuses, against a holder in another process that takes
// and gives back the lock as fast as it can.
#include "PortLock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A refused program could name the previous holder, or "another program", because the new holder wrote
// its process id a moment after taking the lock. Here each program writes its own id on taking the
// lock, so such a stale read shows as this process's own id.
TEST(PortLock, ARefusedProgramNamesTheHolderOfTheMoment) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1), 0);
    const QString device = QStringLiteral("/dev/ttyLOCKTEST0");
    {
        TPortLock first; // makes the file, so that both sides open the same one
        ASSERT_TRUE(first.acquire(device));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TPortLock lock;
        for (;;) {
            if (lock.acquire(device)) {
                // Held a moment, as a program holds a port: given back at once, the other side met it
                // only when the scheduler happened to part the two calls, which an idle machine hardly does.
                ::usleep(50);
                lock.release();
            }
        }
    }
    const QString childHolder = QStringLiteral("(process %1)").arg(child);
    TPortLock lock;
    int refusals = 0;
    int wrongNames = 0;
    int wrongHolders = 0;
    QString example;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        if (lock.acquire(device)) {
            lock.release();
            const qint64 pid = TPortLock::holderOf(device);
            if (pid != 0 && pid != child)
                ++wrongHolders;
            continue;
        }
        ++refusals;
        if (!lock.holderText().endsWith(childHolder)) {
            ++wrongNames;
            example = lock.holderText();
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_GT(refusals, 100) << "the two programs hardly met";
    EXPECT_EQ(wrongNames, 0) << "of " << refusals << " refusals, e.g. " << example.toStdString()
                             << " instead of " << childHolder.toStdString();
    EXPECT_EQ(wrongHolders, 0);
}

} // namespace
