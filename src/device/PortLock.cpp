#include "PortLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString runtimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    // Qt's own fallback: a per-user folder in the temporary folder, made 0700.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString programName() {
    const QString name = QCoreApplication::applicationFilePath();
    return name.isEmpty() ? QStringLiteral("padmist") : QFileInfo(name).fileName();
}

} // namespace

QString TPortLock::lockFilePath(const QString& devicePath) {
    QString name = QDir::cleanPath(devicePath);
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QDir(runtimeFolder()).filePath(QStringLiteral("padmist/ports/") + name + QStringLiteral(".lock"));
}

bool TPortLock::acquire(const QString& devicePath) {
    holder.clear();
#ifdef Q_OS_UNIX
    if (fd >= 0 && heldPath == devicePath)
        return true;
    release();
    const QString path = lockFilePath(devicePath);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return true;
    ::chmod(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), 0700);
    const int f = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (f < 0)
        return true;
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        char text[128] = {};
        const ssize_t n = ::pread(f, text, sizeof(text) - 1, 0);
        ::close(f);
        // "<pid> <program>"
        const QString content = QString::fromUtf8(text, n > 0 ? int(n) : 0).trimmed();
        const int space = int(content.indexOf(QLatin1Char(' ')));
        bool ok = false;
        const qint64 pid = content.left(space < 0 ? content.size() : space).toLongLong(&ok);
        const QString program = space < 0 ? QString() : content.mid(space + 1).trimmed();
        if (ok && pid > 0)
            holder = (program.isEmpty() ? QStringLiteral("padmist") : program) + QStringLiteral(" (process ") +
                     QString::number(pid) + QLatin1Char(')');
        else
            holder = QStringLiteral("another program");
        return false;
    }
    const QByteArray content =
        QByteArray::number(QCoreApplication::applicationPid()) + ' ' + programName().toUtf8() + '\n';
    if (::ftruncate(f, 0) == 0) {
        ssize_t written = ::pwrite(f, content.constData(), size_t(content.size()), 0);
        (void)written;
    }
    fd = f;
    heldPath = devicePath;
    return true;
#else
    (void)devicePath;
    return true;
#endif
}

qint64 TPortLock::holderOf(const QString& devicePath) {
#ifdef Q_OS_UNIX
    const int f = ::open(QFile::encodeName(lockFilePath(devicePath)).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (f < 0)
        return 0;
    qint64 pid = 0;
    if (::flock(f, LOCK_SH | LOCK_NB) != 0) {
        char text[64] = {};
        const ssize_t n = ::pread(f, text, sizeof(text) - 1, 0);
        pid = QByteArray(text, n > 0 ? int(n) : 0).split(' ').value(0).trimmed().toLongLong();
        if (pid <= 0)
            pid = -1; // held, by someone who did not say
    }
    ::close(f);
    return pid;
#else
    (void)devicePath;
    return 0;
#endif
}

void TPortLock::release() {
#ifdef Q_OS_UNIX
    if (fd >= 0) {
        // The file stays: removing it could let a third program lock a new file while a second one
        // still holds the old one open.
        ::close(fd);
    }
#endif
    fd = -1;
    heldPath.clear();
}
