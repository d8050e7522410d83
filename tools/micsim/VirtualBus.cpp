/*
 * Gives each serial port on the bus folder a number of its own and a device file that describes
 * it. claim() creates the claim file for a number, publish() writes or replaces the device file
 * for it, and release(), also run by the destructor, removes both. The port member links them: it
 * is 0 while nothing is claimed, and publish() then refuses. Claims are settled between processes
 * through the file system alone, using exclusive creation and the process id stored in the claim.
 */
#include "VirtualBus.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int maxPort = 256;

QString claimPath(const QString& folder, int n) {
    return QDir(folder).filePath(QStringLiteral("COM%1.claim").arg(n));
}

bool processRuns(qint64 pid) {
    // kill() gives 0 and negative numbers a special meaning, process groups or all processes, so
    // they must not reach it.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs
    // to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

VirtualBusPort::VirtualBusPort(QString busFolder) : folder(std::move(busFolder)) {}

VirtualBusPort::~VirtualBusPort() { release(); }

QString VirtualBusPort::devicePathFor(const QString& folder, int n) {
    return QDir(folder).filePath(QStringLiteral("COM%1.dev").arg(n));
}

QString VirtualBusPort::deviceFilePath() const { return port > 0 ? devicePathFor(folder, port) : QString(); }

bool VirtualBusPort::tryClaim(int n) {
    const QByteArray path = QFile::encodeName(claimPath(folder, n));
    // The first round may find and remove a stale claim; the second then tries to create it anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_EXCL makes creation fail when the file exists, so of several processes trying at once
        // only one gets the number.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
            const bool written = ::write(fd, pid.constData(), static_cast<size_t>(pid.size())) == pid.size();
            ::close(fd);
            if (!written) {
                ::unlink(path.constData());
                return false;
            }
            return true;
        }
        if (errno != EEXIST)
            return false;
        // A claim left by a process that has gone (killed, crashed) may be taken over, together
        // with the device file it left behind.
        QFile existing(QString::fromLocal8Bit(path));
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        bool ok = false;
        const qint64 owner = existing.readAll().trimmed().toLongLong(&ok);
        existing.close();
        // This process counts as running too, so two ports in one program cannot share a number.
        if (ok && processRuns(owner))
            return false;
        if (!ok && existing.size() == 0 && attempt == 0)
            return false; // being written right now by its owner
        // The device file goes while the old claim still stands, so it cannot be one that a new
        // owner has just published.
        QFile::remove(devicePathFor(folder, n));
        ::unlink(path.constData());
    }
    return false;
}

int VirtualBusPort::claim(int preferred, bool strict, QString* error) {
    // The number held so far is given up first, even if the new claim then fails.
    release();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create the bus folder %1").arg(folder);
        return 0;
    }
    if (preferred > 0 && tryClaim(preferred)) {
        port = preferred;
        return port;
    }
    if (strict) {
        if (error)
            *error = QStringLiteral("COM%1 is taken on the bus").arg(preferred);
        return 0;
    }
    for (int n = 1; n <= maxPort; ++n) {
        // The preferred number has already been tried. With 7 preferred and 1, 2 and 7 taken, the
        // result is 3.
        if (n != preferred && tryClaim(n)) {
            port = n;
            return port;
        }
    }
    if (error)
        *error = QStringLiteral("no free port number on the bus");
    return 0;
}

bool VirtualBusPort::publish(const BusDevice& device, QString* error) {
    if (port <= 0) {
        if (error)
            *error = QStringLiteral("no port number claimed");
        return false;
    }
    const QString com = QStringLiteral("COM%1").arg(port);
    QString name = device.name;
    name.replace(QStringLiteral("{port}"), com);
    const QString text = QStringLiteral("PNPDeviceID=") + device.pnpDeviceId + QStringLiteral("\nName=") + name +
                         QStringLiteral("\nDeviceID=") + com + QStringLiteral("\nDevicePath=") + device.devicePath +
                         QLatin1Char('\n');
    // Written under a hidden name and renamed into place, so a reader never sees half a file.
    const QString target = deviceFilePath();
    const QString temp = QDir(folder).filePath(QStringLiteral(".") + com + QStringLiteral(".dev.tmp"));
    QFile file(temp);
    // QFile buffers writes, so a full disk may show up only at the flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 || !file.flush()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(temp, file.errorString());
        file.remove();
        return false;
    }
    file.close();
    // rename() replaces an existing target, which QFile::rename() refuses to do; publishing again
    // under the same number depends on that.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot rename %1 to %2").arg(temp, target);
        QFile::remove(temp);
        return false;
    }
    return true;
}

void VirtualBusPort::release() {
    if (port <= 0)
        return;
    // The claim goes last: once it is gone, another process may take the number and publish a file
    // of the same name, which must not be deleted here.
    QFile::remove(devicePathFor(folder, port));
    QFile::remove(claimPath(folder, port));
    port = 0;
}
