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
#ifdef Q_OS_UNIX
    // A folder of the user's own in the temporary folder. Not Qt's fallback, which warns on standard
    // error every time it is asked, once per port a program opens.
    const QString folder =
        QDir::tempPath() + QStringLiteral("/padmist-runtime-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    // Another user's folder, or a link someone planted, is not ours to keep locks in.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0)
        return {};
    return folder;
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

#ifdef Q_OS_UNIX
// Taking the lock and writing who holds it happen under a short guard, a lock on the file's first byte
// (independent of the flock), and a refused program reads the holder under the same guard. Without it, a
// program refused in the moment between the new holder's flock and its write read the previous
// holder's process id, or an empty file.
class THolderGuard {
public:
    THolderGuard(int fd, short type) : fd(fd) {
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = 0;
        range.l_len = 1;
        // Without the guard (a file system that refuses such locks) the holder is only told less surely.
        while (::fcntl(fd, F_OFD_SETLKW, &range) != 0) {
            if (errno != EINTR) {
                held = false;
                return;
            }
        }
    }
    ~THolderGuard() { release(); }
    // Before the file is closed.
    void release() {
        if (!held)
            return;
        held = false;
        struct flock range {};
        range.l_type = F_UNLCK;
        range.l_whence = SEEK_SET;
        range.l_start = 0;
        range.l_len = 1;
        ::fcntl(fd, F_OFD_SETLK, &range);
    }
    THolderGuard(const THolderGuard&) = delete;
    THolderGuard& operator=(const THolderGuard&) = delete;

private:
    int fd;
    bool held = true;
};
#endif

// "padmist-cli (process 812)" from a lock file's "<pid> <program>"; "another program" when it says
// nothing usable. pid gets the process id, 0 when unknown.
QString describeHolder(const char* text, qint64 n, qint64& pid) {
    const QString content = QString::fromUtf8(text, n > 0 ? int(n) : 0).trimmed();
    const int space = int(content.indexOf(QLatin1Char(' ')));
    bool ok = false;
    pid = content.left(space < 0 ? content.size() : space).toLongLong(&ok);
    const QString program = space < 0 ? QString() : content.mid(space + 1).trimmed();
    if (!ok || pid <= 0) {
        pid = 0;
        return QStringLiteral("another program");
    }
    return (program.isEmpty() ? QStringLiteral("padmist") : program) + QStringLiteral(" (process ") +
           QString::number(pid) + QLatin1Char(')');
}

QString programName() {
    const QString name = QCoreApplication::applicationFilePath();
    return name.isEmpty() ? QStringLiteral("padmist") : QFileInfo(name).fileName();
}

} // namespace

QString TPortLock::lockFilePath(const QString& devicePath) {
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    QString name = QDir::cleanPath(devicePath);
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QDir(folder).filePath(QStringLiteral("padmist/ports/") + name + QStringLiteral(".lock"));
}

bool TPortLock::acquire(const QString& devicePath) {
    holder.clear();
#ifdef Q_OS_UNIX
    if (fd >= 0 && heldPath == devicePath)
        return true;
    release();
    const QString path = lockFilePath(devicePath);
    if (path.isEmpty())
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return true;
    ::chmod(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), 0700);
    const int f = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (f < 0)
        return true;
    THolderGuard guard(f, F_WRLCK);
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        char text[128] = {};
        const ssize_t n = ::pread(f, text, sizeof(text) - 1, 0);
        guard.release();
        ::close(f);
        qint64 pid = 0;
        holder = describeHolder(text, n, pid);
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

namespace {
// True when someone holds the lock of key now; content gets what the lock file says of the holder.
// Asks under the holder guard, without keeping anything.
bool heldLock(const QString& key, QByteArray& content) {
#ifdef Q_OS_UNIX
    const QString path = TPortLock::lockFilePath(key);
    if (path.isEmpty())
        return false;
    const int f = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (f < 0)
        return false;
    THolderGuard guard(f, F_RDLCK);
    const bool held = ::flock(f, LOCK_SH | LOCK_NB) != 0;
    if (held) {
        char text[128] = {};
        const ssize_t n = ::pread(f, text, sizeof(text) - 1, 0);
        content = QByteArray(text, n > 0 ? int(n) : 0);
    }
    guard.release();
    ::close(f);
    return held;
#else
    (void)key;
    (void)content;
    return false;
#endif
}
} // namespace

qint64 TPortLock::holderOf(const QString& devicePath) {
    QByteArray content;
    if (!heldLock(devicePath, content))
        return 0;
    const qint64 pid = content.split(' ').value(0).trimmed().toLongLong();
    return pid > 0 ? pid : -1; // -1: held, by someone who did not say
}

QString TPortLock::updateKey(int portNumber) {
    return QStringLiteral("updating/COM") + QString::number(portNumber);
}

QString TPortLock::otherHolder(const QString& key) {
    QByteArray content;
    if (!heldLock(key, content))
        return {};
    qint64 pid = 0;
    const QString who = describeHolder(content.constData(), content.size(), pid);
    return pid == QCoreApplication::applicationPid() ? QString()
                                                     : who; // our own update opens the port itself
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
