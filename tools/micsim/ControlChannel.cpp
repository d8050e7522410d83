/*
 * Reads text commands from a FIFO without blocking and emits them line by line. open() prepares
 * both ends of the FIFO and a notifier, which calls onReadable() from the event loop whenever data
 * arrives. Bytes gather in a buffer until a newline completes a command. close() undoes all of
 * this and also runs at the start of open() and in the destructor.
 */
#include "ControlChannel.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype maxLine = 4096;
}

ControlChannel::ControlChannel(QObject* parent) : QObject(parent) {}

ControlChannel::~ControlChannel() { close(); }

bool ControlChannel::open(const QString& path, QString* error) {
    close();
    const QByteArray native = QFile::encodeName(path);
    // The error text is built before close(), whose own system calls may change errno.
    auto fail = [&](const QString& what) {
        if (error)
            *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    };
    struct stat st {};
    // lstat() does not follow links, so a symbolic link is refused even if it leads to a FIFO.
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISFIFO(st.st_mode)) {
            if (error)
                *error = QStringLiteral("%1 exists and is not a FIFO").arg(path);
            return false;
        }
    } else {
        if (::mkfifo(native.constData(), 0600) != 0)
            return fail(QStringLiteral("cannot create the FIFO ") + path);
        created = true;
    }
    fifoPath = path;
    readFd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (readFd < 0)
        return fail(QStringLiteral("cannot open ") + path);
    // A write end opened without blocking fails with ENXIO while nobody reads, so the read end has
    // to be opened first.
    keepOpenFd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (keepOpenFd < 0)
        return fail(QStringLiteral("cannot open ") + path);
    notifier = std::make_unique<QSocketNotifier>(readFd, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &ControlChannel::onReadable);
    return true;
}

void ControlChannel::close() {
    notifier.reset();
    if (readFd >= 0)
        ::close(readFd);
    if (keepOpenFd >= 0)
        ::close(keepOpenFd);
    readFd = keepOpenFd = -1;
    // A FIFO that was there before open() is left in place.
    if (created)
        QFile::remove(fifoPath);
    created = false;
    buffer.clear();
}

void ControlChannel::onReadable() {
    char buf[1024];
    for (;;) {
        // Without blocking, an empty FIFO gives -1, which ends the loop.
        const ssize_t n = ::read(readFd, buf, sizeof buf);
        if (n <= 0)
            break;
        buffer.append(buf, n);
    }
    qsizetype nl;
    while ((nl = buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(buffer.left(nl)).trimmed();
        // Taken out before the signal, as a handler may call close(), which clears the buffer.
        buffer.remove(0, nl + 1);
        if (!line.isEmpty())
            emit commandReceived(line);
        if (readFd < 0)
            return; // a command closed the channel
    }
    // Only an unfinished line is left here; past 4096 bytes it is dropped to bound the memory.
    if (buffer.size() > maxLine)
        buffer.clear();
}
