#include "PseudoTerminal.h"

#include <QFile>
#include <QPointer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal(QObject* parent) : QObject(parent) {
    peerPoll.setInterval(10);
    connect(&peerPoll, &QTimer::timeout, this, &PseudoTerminal::pollPeer);
    staleFlush.setSingleShot(true);
    staleFlush.setInterval(20);
    connect(&staleFlush, &QTimer::timeout, this, &PseudoTerminal::flushSlaveInput);
}

void PseudoTerminal::flushSlaveInput() {
    if (fd < 0 || peer || existing)
        return;
    const int slave = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return;
    ::tcflush(slave, TCIFLUSH);
    ::close(slave);
}

PseudoTerminal::~PseudoTerminal() { close(); }

bool PseudoTerminal::open(QString* error) {
    close();
    existing = false;
    fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0)
        return fail("posix_openpt", error);
    char name[128] = {};
    if (::ptsname_r(fd, name, sizeof name) != 0)
        return fail("ptsname_r", error);
    path = QString::fromLocal8Bit(name);
    if (!setUp(error))
        return false;
    // Until the slave has been opened once the master cannot tell a missing peer; opening and closing
    // it here puts the master into its hang-up state, which ends when a program opens the slave.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        return fail("open slave", error);
    ::close(slave);
    peerPoll.start();
    return true;
}

bool PseudoTerminal::openExisting(const QString& ttyPath, QString* error) {
    close();
    existing = true;
    path = ttyPath;
    const QByteArray name = QFile::encodeName(ttyPath);
    fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail("open", error);
    if (!setUp(error))
        return false;
    // What an earlier user of the tty left in it is not for the program that comes now.
    ::tcflush(fd, TCIOFLUSH);
    peerPoll.start();
    return true;
}

bool PseudoTerminal::fail(const char* step, QString* error) {
    if (error)
        *error = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    return false;
}

bool PseudoTerminal::setUp(QString* error) {
    // A raw line in both directions: no echo of what we send, no line editing, no CR/LF mapping.
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return fail("tcgetattr", error);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail("tcsetattr", error);

    readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    readNotifier->setEnabled(false);
    connect(readNotifier.get(), &QSocketNotifier::activated, this, &PseudoTerminal::onReadable);
    writeNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    writeNotifier->setEnabled(false);
    connect(writeNotifier.get(), &QSocketNotifier::activated, this, [this] {
        writeNotifier->setEnabled(false);
        emit readyWrite();
    });
    peer = false;
    readingEnabled = true;
    return true;
}

void PseudoTerminal::close() {
    peerPoll.stop();
    staleFlush.stop();
    readNotifier.reset();
    writeNotifier.reset();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    const bool hadPeer = peer;
    peer = false;
    if (hadPeer)
        emit peerDisconnected();
}

bool PseudoTerminal::hungUp() const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & POLLHUP) != 0;
}

void PseudoTerminal::pollPeer() {
    if (fd < 0)
        return;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return;
    if ((p.revents & POLLHUP) == 0) {
        setPeer(true);
    } else if ((p.revents & POLLIN) != 0) {
        // A program opened the port, wrote and closed it between two polls (the load command is
        // sent that way): a short visit whose bytes still count.
        setPeer(true);
        readAvailable(-1);
    }
}

void PseudoTerminal::setPeer(bool present) {
    if (present == peer)
        return;
    peer = present;
    if (present) {
        peerPoll.stop();
        readNotifier->setEnabled(readingEnabled);
        emit peerConnected();
    } else {
        readNotifier->setEnabled(false);
        writeNotifier->setEnabled(false);
        // Whatever the program left unread dies with its open port, as it does on a USB port. The
        // master's flush catches bytes still on their way; the slave's flush, once they have
        // arrived there, the rest.
        ::tcflush(fd, TCOFLUSH);
        staleFlush.start();
        // A hung-up tty stays hung up until it is opened again: nobody can come back on this one.
        if (!existing)
            peerPoll.start();
        emit peerDisconnected();
    }
}

void PseudoTerminal::setReadingEnabled(bool enabled) {
    readingEnabled = enabled;
    if (readNotifier && peer)
        readNotifier->setEnabled(enabled);
}

void PseudoTerminal::requestWriteNotification() {
    if (writeNotifier && peer)
        writeNotifier->setEnabled(true);
}

void PseudoTerminal::onReadable() {
    readAvailable(readingEnabled ? -1 : 0);
}

void PseudoTerminal::readAvailable(qsizetype max) {
    QPointer<PseudoTerminal> self(this);
    if (max != 0) {
        QByteArray data;
        char buf[4096];
        while (max < 0 || data.size() < max) {
            const qsizetype want = max < 0 ? qsizetype(sizeof buf) : std::min<qsizetype>(sizeof buf, max - data.size());
            const ssize_t n = ::read(fd, buf, static_cast<size_t>(want));
            if (n <= 0)
                break;
            data.append(buf, n);
        }
        if (!data.isEmpty()) {
            emit dataReceived(data);
            if (!self || fd < 0)
                return; // the receiver closed us
        }
    }
    if (peer && hungUp()) {
        // Bytes the program wrote just before closing are still readable after the hang-up.
        char buf[4096];
        QByteArray rest;
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            rest.append(buf, n);
        if (!rest.isEmpty()) {
            emit dataReceived(rest);
            if (!self || fd < 0)
                return;
        }
        setPeer(false);
    }
}

qsizetype PseudoTerminal::write(const char* data, qsizetype size) {
    if (fd < 0)
        return -1;
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    return n;
}
