/*
 * Carries one message per connection from a client to a server over a Unix stream socket. send()
 * connects, checks the peer's user, writes the framed message and waits for the acknowledgement
 * byte, blocking its thread in poll(). TServer::listen() puts the socket file in place and then
 * works from the event loop: one notifier accepts clients, and one per connection gathers bytes
 * until unframe() finds a whole frame. The server then acknowledges, closes the connection and
 * emits the message, in that order.
 */
#include "LocalChannel.h"

#include "InstanceMessage.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace LocalChannel {

namespace {

constexpr char AckByte = 'A';
// How many clients may queue before they are accepted; beyond that a non-blocking connect() fails
// with EAGAIN, which send() retries.
constexpr int Backlog = 50;

// A full path stays as it is; a plain name lives in the temporary folder.
QByteArray socketPath(const QString& name) {
    const QString path = QDir::isAbsolutePath(name) ? name : QDir(QDir::tempPath()).filePath(name);
    return QFile::encodeName(path);
}

// False for an empty path or one that leaves no room for the terminating zero: with the 108 bytes
// of sun_path on Linux, 107 still fit. The zeroed structure supplies the terminator.
bool fillAddress(const QByteArray& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// The peer of a connected socket runs as this process's user.
bool peerIsSameUser(int fd) {
    // The kernel supplies these credentials, not the peer; a query that fails counts as another
    // user.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

// Owns one descriptor, -1 standing for none, and closes it on reset and destruction. Copying is
// barred because two owners would close the same number twice; release() gives the descriptor up
// without closing it.
class TFd {
public:
    explicit TFd(int fd = -1) : fd(fd) {}
    ~TFd() { reset(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return fd; }
    void reset(int other = -1) {
        if (fd >= 0)
            ::close(fd);
        fd = other;
    }
    int release() { return std::exchange(fd, -1); }

private:
    int fd;
};

// Waits for the event on the socket; false on time-out or error.
bool waitFor(int fd, short event, int waitMs) {
    // Fixed once, so that a signal does not restart the wait: interrupted after 30 of 100 ms, the
    // next poll() gets at most 70.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, event, 0};
        const int ready = ::poll(&entry, 1, int(std::max<qint64>(0, left.count())));
        // An error or hang-up wakes poll() too, without the requested bit, and then counts as
        // failure.
        if (ready > 0)
            return (entry.revents & event) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

TSendResult send(const QString& name, const QByteArray& message, int waitMs) {
    sockaddr_un address{};
    // No server can be listening on such a name, since listen() refuses it by the same test.
    if (!fillAddress(socketPath(name), address))
        return TSendResult::NoServer;
    TFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return TSendResult::NoAnswer;

    // A full backlog (a server that stopped accepting) refuses with EAGAIN: try again until the wait ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        if (errno == ENOENT || errno == ECONNREFUSED)
            return TSendResult::NoServer;
        // A connection still under way reports its outcome in SO_ERROR once the socket is
        // writable; zero means connected.
        if (errno == EINPROGRESS) {
            if (!waitFor(socket.get(), POLLOUT, waitMs))
                return TSendResult::NoAnswer;
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                return error == ECONNREFUSED ? TSendResult::NoServer : TSendResult::NoAnswer;
            break;
        }
        if ((errno != EAGAIN && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            return TSendResult::NoAnswer;
        ::poll(nullptr, 0, 10);
    }
    // Another user's socket under this name is not ours to hand anything to.
    if (!peerIsSameUser(socket.get()))
        return TSendResult::NoAnswer;

    const QByteArray frame = InstanceMessage::frame(message);
    qsizetype written = 0;
    // The socket may take only part of the frame, so written marks where the next call goes on.
    // The time limit starts anew at each full buffer; it does not cover the whole frame.
    while (written < frame.size()) {
        // Without MSG_NOSIGNAL, a server that has already closed the connection would end this
        // process with SIGPIPE instead of an error return.
        const ssize_t n = ::send(socket.get(), frame.constData() + written, size_t(frame.size() - written), MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitFor(socket.get(), POLLOUT, waitMs))
                return TSendResult::NoAnswer;
        } else {
            return TSendResult::NoAnswer;
        }
    }
    if (!waitFor(socket.get(), POLLIN, waitMs))
        return TSendResult::NoAnswer;
    char ack = 0;
    // A server that closes without acknowledging also makes the socket readable; recv() then
    // returns 0, which gives NoAnswer.
    const ssize_t n = ::recv(socket.get(), &ack, 1, 0);
    return n == 1 && ack == AckByte ? TSendResult::Done : TSendResult::NoAnswer;
}

// ----- Server --------------------------------------------------------------------------------------------

struct TServer::TPrivate {
    struct TConnection {
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray received;
    };

    TFd listening;
    std::unique_ptr<QSocketNotifier> acceptNotifier;
    // Keyed by descriptor. An entry does not close its descriptor, so the code that removes an
    // entry must do that too.
    std::map<int, TConnection> connections;
    QByteArray path;
    // The socket file this server made, so that closing removes only that one and never a later
    // instance's socket of the same name.
    dev_t device = 0;
    ino_t inode = 0;
};

TServer::TServer() : d(std::make_unique<TPrivate>()) {}

TServer::~TServer() {
    // Each notifier goes before its descriptor is closed, since it must not watch a closed number.
    // The listening descriptor closes last, together with d.
    for (auto& [fd, connection] : d->connections) {
        connection.notifier.reset();
        ::close(fd);
    }
    d->acceptNotifier.reset();
    struct stat st {};
    if (!d->path.isEmpty() && ::lstat(d->path.constData(), &st) == 0 && st.st_dev == d->device && st.st_ino == d->inode)
        ::unlink(d->path.constData());
}

std::unique_ptr<TServer> TServer::listen(const QString& name) {
    const QByteArray path = socketPath(name);
    // Filled only to test that clients can address the final path; bind() gets the temporary one.
    sockaddr_un finalAddress{};
    if (!fillAddress(path, finalAddress))
        return nullptr;

    // The socket is bound inside a new folder only this user can enter, made user-only, and then moved
    // to its name: no other user can connect in between, and a left-over socket of that name is replaced
    // in one step.
    const qsizetype slash = path.lastIndexOf('/');
    // The folder lies beside the final path because rename() cannot cross file systems: /tmp/x
    // gives /tmp/.padmist-XXXXXX, whose six X's mkdtemp() replaces in place.
    QByteArray folder = (slash >= 0 ? path.left(slash) : QByteArray(".")) + "/.padmist-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return nullptr;
    const QByteArray bound = folder + "/s";
    sockaddr_un address{};
    TFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // The order matters: the socket is already listening when rename() makes its name visible, so
    // a client finding the new file is not refused. The first failure skips the rest, and the
    // clean-up below runs either way; after a successful rename its unlink() finds nothing.
    bool ok = socket.get() >= 0 && fillAddress(bound, address) &&
              ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
              ::chmod(bound.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(socket.get(), Backlog) == 0 &&
              ::rename(bound.constData(), path.constData()) == 0;
    ::unlink(bound.constData());
    ::rmdir(folder.constData());
    struct stat st {};
    if (!ok || ::lstat(path.constData(), &st) != 0)
        return nullptr;

    std::unique_ptr<TServer> server(new TServer);
    TPrivate& d = *server->d;
    d.path = path;
    d.device = st.st_dev;
    d.inode = st.st_ino;
    d.listening.reset(socket.release());
    d.acceptNotifier = std::make_unique<QSocketNotifier>(d.listening.get(), QSocketNotifier::Read);
    TServer* self = server.get();
    connect(d.acceptNotifier.get(), &QSocketNotifier::activated, self, [self] {
        // One activation may stand for several waiting clients, so this goes on until accept4()
        // has none left.
        for (;;) {
            const int fd = ::accept4(self->d->listening.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            if (!peerIsSameUser(fd)) {
                ::close(fd);
                continue;
            }
            auto& connection = self->d->connections[fd];
            connection.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            connect(connection.notifier.get(), &QSocketNotifier::activated, self, [self, fd] {
                // Looked up anew at each activation, as the entry is erased when its connection
                // closes.
                auto found = self->d->connections.find(fd);
                if (found == self->d->connections.end())
                    return;
                QByteArray& received = found->second.received;
                bool closeIt = false;
                char buffer[4096];
                for (;;) {
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                    if (n > 0) {
                        received.append(buffer, n);
                        // The largest valid frame is 4 + 65536 = 65540 bytes. Reading stops once
                        // that is exceeded, so the buffer grows at most one 4096-byte read beyond
                        // it.
                        if (received.size() > InstanceMessage::HeaderBytes + MaxMessageBytes) {
                            closeIt = true;
                            break;
                        }
                        continue;
                    }
                    if (n < 0 && errno == EINTR)
                        continue;
                    // Zero means the client closed its end. EAGAIN only means that nothing more
                    // has arrived yet, so the connection stays open for the rest.
                    closeIt = n == 0 || errno != EAGAIN;
                    break;
                }
                QByteArray message;
                bool complete = false;
                // Also reached when the client has already closed: a whole frame received before
                // that still counts.
                switch (InstanceMessage::unframe(received, MaxMessageBytes, message)) {
                case InstanceMessage::TFrameState::TooLong:
                    closeIt = true;
                    break;
                case InstanceMessage::TFrameState::Complete:
                    complete = true;
                    ::send(fd, &AckByte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    closeIt = true;
                    break;
                case InstanceMessage::TFrameState::Incomplete:
                    break;
                }
                if (closeIt) {
                    found->second.notifier->setEnabled(false);
                    // This runs inside the notifier's own signal, so deleting it here would
                    // destroy the object in mid-call; the event loop deletes it later.
                    found->second.notifier.release()->deleteLater();
                    self->d->connections.erase(found);
                    ::close(fd);
                }
                // Emitted last, with the entry erased and the descriptor closed, so whatever a
                // slot does meets no half-finished connection.
                if (complete)
                    emit self->messageReceived(message);
            });
        }
    });
    return server;
}

} // namespace LocalChannel
