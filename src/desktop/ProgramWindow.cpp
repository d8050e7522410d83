/*
 * Finds out whether a window runs by probing lock files, and starts the program as a detached
 * process. The two functions share no state, and open() does not ask isRunning() first. A lock
 * file's existence proves nothing; what counts is whether some process holds the lock on it.
 */
#include "ProgramWindow.h"

#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace ProgramWindow {

bool isRunning() {
#ifdef Q_OS_UNIX
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
    const QString pattern =
        QStringLiteral("padmist-") + QString::number(::getuid()) + QStringLiteral("-*.lock");
    // The user's number is part of the pattern, so for user 1000 only "padmist-1000-*.lock" is
    // looked at, whatever the session part.
    const QFileInfoList files = QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        const int fd =
            ::open(QFile::encodeName(file.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // A file that is gone since the listing, or cannot be opened, counts as not held.
        if (fd < 0)
            continue;
        // Taken and given back at once: a window starting meanwhile waits a moment for it.
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        // One held lock is enough; a file left behind by a window that has ended can be locked and
        // does not count.
        if (held)
            return true;
    }
#endif
    return false;
}

bool open(const QStringList& switches, const QString& activationToken, QString& error, QString program) {
    if (program.isEmpty()) {
        const QString beside = QDir(getExecutableFolder()).filePath(QStringLiteral("padmist"));
        // The neighbour comes first, so that a copy elsewhere on the PATH does not take its place.
        program = QFileInfo(beside).isExecutable()
                      ? beside
                      : QStandardPaths::findExecutable(QStringLiteral("padmist"));
    }
    if (program.isEmpty()) {
        error = QStringLiteral("the program padmist was not found");
        return false;
    }
    QProcess process;
    process.setProgram(program);
    // Passed on unchanged: the caller supplies any leading dashes.
    process.setArguments(switches);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This process's own tokens were its launcher's, long used; the notification's is the one to use.
    env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    if (!activationToken.isEmpty()) {
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), activationToken);
        // On X11 the same token serves as the startup notification id.
        env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), activationToken);
    }
    process.setProcessEnvironment(env);
    // The window outlives this process and would otherwise go on writing to the output it
    // inherited.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Success means that the process was started, not that its window has appeared.
    if (!process.startDetached()) {
        error = QStringLiteral("padmist could not be started: ") + process.errorString();
        return false;
    }
    return true;
}

} // namespace ProgramWindow
