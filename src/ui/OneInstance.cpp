#include "OneInstance.h"

#include "InstanceMessage.h"
#include "LocalChannel.h"
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <chrono>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The right to be the first instance. Checking for a listener and then listening leaves a gap in which
// two starts both find nobody; the lock closes it: whoever holds it is the first instance, and the lock
// goes with its process, however that ends. The file itself stays (removing it would open the gap again).
class TInstanceLock {
public:
    // Nothing where there is no lock to take (no path, a file that is not this user's).
    static std::unique_ptr<TInstanceLock> open(const QString& path) {
#ifdef Q_OS_UNIX
        if (path.isEmpty())
            return nullptr;
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return nullptr;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<TInstanceLock>(new TInstanceLock(fd));
#else
        Q_UNUSED(path);
        return nullptr;
#endif
    }
#ifdef Q_OS_UNIX
    ~TInstanceLock() {
        ::close(fd);
    }
    bool tryLock() {
        int result;
        do
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        return result == 0;
    }

private:
    explicit TInstanceLock(int fd) : fd(fd) {}
    int fd;
#else
    bool tryLock() {
        return true;
    }
#endif
};

namespace {

QString sessionKey() {
    // The graphical session: logind's session id when known, else the display the program shows on.
    for (const char* var : {"XDG_SESSION_ID", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty())
            return QString::fromLatin1(var) + QLatin1Char('=') + value;
    }
    return QStringLiteral("console");
}

QString userKey() {
#ifdef Q_OS_UNIX
    return QString::number(getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// Letters, digits, '.', '_' and '-' stay; every other character becomes '_'. A plain loop: compiling a
// regular expression for this cost the program's start most of a millisecond.
QString sanitised(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        const bool safe = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                          u == u'.' || u == u'_' || u == u'-';
        if (!safe)
            c = QLatin1Char('_');
    }
    return out;
}

} // namespace

TOneInstance::TOneInstance(QObject* parent) : QObject(parent) {}

TOneInstance::~TOneInstance() = default;

QString TOneInstance::serverName() {
    const QString exeName = QFileInfo(getExecutablePath()).fileName();
    const QString name = sanitised(exeName + QLatin1Char('-') + userKey() + QLatin1Char('-') + sessionKey());
#ifdef Q_OS_UNIX
    // The runtime folder belongs to the user alone (mode 0700), which keeps other users off the socket
    // even before its own permissions are set.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(name + QStringLiteral(".sock"));
#endif
    return name;
}

QString TOneInstance::lockFileName() {
#ifdef Q_OS_UNIX
    QString name = serverName();
    if (name.endsWith(QStringLiteral(".sock")))
        name.chop(5);
    name += QStringLiteral(".lock");
    return QDir::isAbsolutePath(name) ? name : QDir(QDir::tempPath()).filePath(name);
#else
    return {};
#endif
}

TOneInstance::TActivation TOneInstance::TActivation::fromEnvironment() {
    return {qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), qEnvironmentVariable("DESKTOP_STARTUP_ID")};
}

QStringList TOneInstance::limitParams(const QStringList& params) {
    QStringList out;
    for (const QString& p : params) {
        if (out.size() >= MaxParams)
            break;
        out.append(p.left(MaxParamLength));
    }
    return out;
}

TOneInstance::TResult TOneInstance::claim(const QStringList& params, const TActivation& activation) {
    const QString name = serverName();
    const QByteArray message =
        InstanceMessage::encode({limitParams(params), activation.xdgActivationToken, activation.startupId});
    lock = TInstanceLock::open(lockFileName());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (!lock || lock->tryLock())
            return listenOrHandOver(name, message);
        // Another start holds the lock: it is the first instance, perhaps not listening yet.
        switch (LocalChannel::send(name, message, waitMs)) {
        case LocalChannel::TSendResult::Done:
            lock.reset();
            return TResult::HandedOver;
        case LocalChannel::TSendResult::NoAnswer:
            // There but not answering: carry on as a first instance without taking its name away.
            lock.reset();
            return TResult::First;
        case LocalChannel::TSendResult::NoServer:
            if (std::chrono::steady_clock::now() >= deadline) {
                lock.reset();
                return TResult::First;
            }
            QThread::msleep(5);
            break;
        }
    }
}

TOneInstance::TResult TOneInstance::listenOrHandOver(const QString& name, const QByteArray& message) {
    // The name is ours; something that answers under it all the same is a program that does not take the
    // lock, and it keeps its name.
    switch (LocalChannel::send(name, message, waitMs)) {
    case LocalChannel::TSendResult::Done:
        lock.reset();
        return TResult::HandedOver;
    case LocalChannel::TSendResult::NoServer:
        server = LocalChannel::TServer::listen(name);
        if (server)
            connect(server.get(), &LocalChannel::TServer::messageReceived, this, &TOneInstance::onMessage);
        else
            lock.reset();
        return TResult::First;
    case LocalChannel::TSendResult::NoAnswer:
        lock.reset();
        return TResult::First;
    }
    return TResult::First;
}

bool TOneInstance::isListening() const { return server != nullptr; }

void TOneInstance::onMessage(const QByteArray& message) {
    const InstanceMessage::TContent content = InstanceMessage::decode(message);
    emit instanceStarted(limitParams(content.params), {content.xdgActivationToken, content.startupId});
}
