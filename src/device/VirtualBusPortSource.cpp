/*
 * Presents the ".dev" files of a folder as simulated serial ports and, on Linux, watches that
 * folder with inotify. readBus parses the files through readDeviceFile; listPorts passes on their
 * entries, while devicePath and simulatedOpenError look up one port through deviceFile. Port data
 * is not cached, so each call reads the disk again and sees the current files. When the folder is
 * gone listPorts throws, but the lookups answer as if the port were not there.
 */
#include "VirtualBusPortSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {
// A device file is a handful of short lines; anything larger is not one of ours.
constexpr qint64 maxDeviceFileSize = 64 * 1024;
} // namespace

TVirtualBusPortSource::TVirtualBusPortSource(QString folder) : busFolder(std::move(folder)) {}

TVirtualBusPortSource::~TVirtualBusPortSource() {
    stopWatching();
}

int TVirtualBusPortSource::watchChanges() {
#ifdef Q_OS_LINUX
    if (watchFd >= 0)
        return watchFd;
    // Non-blocking mode lets takeChanges read until the queue is empty without stalling the
    // calling thread.
    watchFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watchFd < 0)
        return -1;
    // A device file appears by rename (or is written in place and closed) and goes by unlink. The
    // folder itself going away ends the watch; the timer's passes then report the loss.
    constexpr uint32_t mask = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (inotify_add_watch(watchFd, QFile::encodeName(busFolder).constData(), mask) < 0) {
        ::close(watchFd);
        // Back to -1, so takeChanges does not read a closed descriptor and a later watchChanges
        // can try again.
        watchFd = -1;
    }
    return watchFd;
#else
    return -1;
#endif
}

bool TVirtualBusPortSource::takeChanges() {
#ifdef Q_OS_LINUX
    if (watchFd < 0)
        return false;
    bool changed = false;
    // One read can return several events. 4096 bytes hold even an event with the longest file name
    // (a 16-byte header and up to 256 bytes of name); the alignment is what inotify asks of its
    // buffer.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(watchFd, buffer, sizeof buffer);
        // An empty queue makes read return -1, the normal end of the loop; any other read error
        // ends it too.
        if (n <= 0)
            break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            // event.len includes the null padding after the name, so the real length is measured.
            // Events about the folder itself have a length of 0 and no name.
            const QByteArray fileName =
                event.len ? QByteArray(name, static_cast<qsizetype>(qstrnlen(name, event.len)))
                          : QByteArray();
            // An overflow means events were lost, and the other three mean the folder or its watch
            // is gone; none can be judged by file name, so all count as changes. Otherwise
            // "COM3.DEV" counts and ".COM3.dev" does not.
            if (event.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                changed = true;
            else if (fileName.toLower().endsWith(".dev") && !fileName.startsWith('.'))
                changed = true;
            // Steps by the padded length, not the measured one; otherwise the next header would be
            // read from the middle of this event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    return changed;
#else
    return false;
#endif
}

void TVirtualBusPortSource::stopWatching() {
#ifdef Q_OS_LINUX
    // May be called repeatedly, also when nothing was watched: the reset to -1 keeps the
    // descriptor from being closed twice.
    if (watchFd >= 0)
        ::close(watchFd);
    watchFd = -1;
#endif
}

QString TVirtualBusPortSource::describe() const { return QStringLiteral("virtual bus ") + busFolder; }

bool TVirtualBusPortSource::open(QString& reason) {
    const QFileInfo info(busFolder);
    if (!info.isDir()) {
        reason = QStringLiteral("virtual bus folder not found: ") + busFolder;
        return false;
    }
    if (!info.isReadable()) {
        reason = QStringLiteral("virtual bus folder not readable: ") + busFolder;
        return false;
    }
    return true;
}

std::optional<TVirtualBusPortSource::TDeviceFile> TVirtualBusPortSource::readDeviceFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt; // unplugged between listing and reading
    // Asks for one byte over the limit so an oversized file shows itself without being read whole:
    // 65536 bytes are accepted, 65537 are refused.
    const QByteArray data = file.read(maxDeviceFileSize + 1);
    if (data.size() > maxDeviceFileSize)
        return std::nullopt;
    TDeviceFile result;
    bool havePnp = false, haveName = false, haveId = false, havePath = false;
    for (const QByteArray& rawLine : data.split('\n')) {
        QByteArray line = rawLine;
        if (line.endsWith('\r'))
            line.chop(1);
        // Splits at the first '=' only, so a value may contain more of them: "DevicePath=/tmp/a=b"
        // gives "/tmp/a=b". Lines without '=' or with nothing before it are skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        // Keys must match exactly, including case and spaces. Unknown keys are ignored, and the
        // last of a repeated key wins.
        if (key == "PNPDeviceID") {
            result.entry.pnpDeviceId = value;
            havePnp = true;
        } else if (key == "Name") {
            result.entry.name = value;
            haveName = true;
        } else if (key == "DeviceID") {
            result.entry.deviceId = value;
            haveId = true;
        } else if (key == "DevicePath") {
            result.devicePath = value;
            havePath = true;
        } else if (key == "OpenError") {
            result.openError = openErrorNumber(value);
        }
    }
    // The flags record that a key was present, not that it had a value: "DevicePath=" passes with
    // an empty path. OpenError is not required. A file caught half written usually fails here and
    // is picked up by a later pass.
    if (!(havePnp && haveName && haveId && havePath))
        return std::nullopt;
    return result;
}

std::vector<TVirtualBusPortSource::TDeviceFile> TVirtualBusPortSource::readBus() const {
    const QDir dir(busFolder);
    if (!dir.exists())
        throw std::runtime_error("virtual bus folder not found: " + busFolder.toStdString());
    // Temporary files start with '.', and QDir leaves hidden files out by default. The suffix is tested
    // here rather than by a name filter, which compiles a regular expression on every pass.
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    std::vector<TDeviceFile> result;
    // The names are sorted as text, so COM10.dev comes before COM2.dev; callers must not expect
    // numeric order.
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".dev"), Qt::CaseInsensitive))
            continue;
        // A file that vanished or is incomplete is skipped without failing the rest of the
        // listing.
        if (auto file = readDeviceFile(dir.filePath(name)))
            result.push_back(std::move(*file));
    }
    return result;
}

std::vector<TSerialPortEntry> TVirtualBusPortSource::listPorts() {
    std::vector<TSerialPortEntry> ports;
    for (auto& file : readBus())
        ports.push_back(std::move(file.entry));
    return ports;
}

std::optional<TVirtualBusPortSource::TDeviceFile> TVirtualBusPortSource::deviceFile(int portNumber) const {
    const QString deviceId = QStringLiteral("COM") + QString::number(portNumber);
    // The file is normally named after its port; the DeviceID inside is what counts.
    if (auto file = readDeviceFile(QDir(busFolder).filePath(deviceId + QStringLiteral(".dev")));
        file && file->entry.deviceId == deviceId)
        return file;
    // Reached when the file named after the port is absent, unreadable or holds another DeviceID.
    // If several files claim the port, the first by name wins. A missing folder is swallowed here
    // and becomes "no such port".
    try {
        for (auto& file : readBus()) {
            if (file.entry.deviceId == deviceId)
                return std::move(file);
        }
    } catch (const std::runtime_error&) {
    }
    return std::nullopt;
}

QString TVirtualBusPortSource::devicePath(int portNumber) const {
    // An empty path means that the port is not on the bus or that its file gives an empty
    // DevicePath.
    const auto file = deviceFile(portNumber);
    return file ? file->devicePath : QString();
}

int TVirtualBusPortSource::simulatedOpenError(int portNumber) const {
    const auto file = deviceFile(portNumber);
    // 0 stands for no simulated error, and also for a port that is not on the bus.
    return file ? file->openError : 0;
}

// The comparison is case-sensitive, so "ebusy" gives 0 and the port behaves as if no OpenError
// were set.
int TVirtualBusPortSource::openErrorNumber(const QString& name) {
    if (name == QLatin1String("EACCES"))
        return EACCES;
    if (name == QLatin1String("EBUSY"))
        return EBUSY;
    if (name == QLatin1String("EAGAIN"))
        return EAGAIN;
    return 0;
}
