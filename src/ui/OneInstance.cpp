#include "OneInstance.h"

#include "LocalChannel.h"
#include "Utils.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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

QStringList TOneInstance::limitParams(const QStringList& params) {
    QStringList out;
    for (const QString& p : params) {
        if (out.size() >= MaxParams)
            break;
        out.append(p.left(MaxParamLength));
    }
    return out;
}

TOneInstance::TResult TOneInstance::claim(const QStringList& params) {
    const QString name = serverName();
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << limitParams(params);
    }
    switch (LocalChannel::send(name, message, waitMs)) {
    case LocalChannel::TSendResult::Done:
        return TResult::HandedOver;
    case LocalChannel::TSendResult::NoServer:
        server = LocalChannel::TServer::listen(name);
        if (server)
            connect(server.get(), &LocalChannel::TServer::messageReceived, this, &TOneInstance::onMessage);
        return TResult::First;
    case LocalChannel::TSendResult::NoAnswer:
        // The first instance is there but does not answer: carry on as a first instance without taking
        // its name away.
        return TResult::First;
    }
    return TResult::First;
}

bool TOneInstance::isListening() const { return server != nullptr; }

void TOneInstance::onMessage(const QByteArray& message) {
    QStringList params;
    QDataStream in(message);
    in.setVersion(QDataStream::Qt_6_0);
    in >> params;
    if (in.status() != QDataStream::Ok)
        params.clear();
    emit instanceStarted(limitParams(params));
}
