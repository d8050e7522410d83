#include "OneInstance.h"

#include "Utils.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr char AckByte = 'A';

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

TOneInstance::~TOneInstance() {
    if (server)
        server->close();
}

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

TOneInstance::THandOver TOneInstance::handOver(const QString& name, const QStringList& params) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(waitMs)) {
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                   ? THandOver::NoServer
                   : THandOver::NoAnswer;
    }
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << limitParams(params);
    }
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(payload.size());
    }
    message += payload;
    socket.write(message);
    if (!socket.waitForBytesWritten(waitMs))
        return THandOver::NoAnswer;
    if (!socket.waitForReadyRead(waitMs))
        return THandOver::NoAnswer;
    char ack = 0;
    if (socket.read(&ack, 1) != 1 || ack != AckByte)
        return THandOver::NoAnswer;
    socket.disconnectFromServer();
    return THandOver::Done;
}

bool TOneInstance::listen(const QString& name) {
    server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server.get(), &QLocalServer::newConnection, this, &TOneInstance::onNewConnection);
    if (server->listen(name))
        return true;
    if (server->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered on it, so the socket file is left over from a process that ended.
        QLocalServer::removeServer(name);
        if (server->listen(name))
            return true;
    }
    server.reset();
    return false;
}

TOneInstance::TResult TOneInstance::claim(const QStringList& params) {
    const QString name = serverName();
    switch (handOver(name, params)) {
    case THandOver::Done:
        return TResult::HandedOver;
    case THandOver::NoServer:
        listen(name);
        return TResult::First;
    case THandOver::NoAnswer:
        // The first instance is there but does not answer: carry on as a first instance without taking
        // its name away.
        return TResult::First;
    }
    return TResult::First;
}

bool TOneInstance::isListening() const { return server && server->isListening(); }

void TOneInstance::onNewConnection() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void TOneInstance::onReadyRead(QLocalSocket* socket) {
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    quint32 size = 0;
    {
        QDataStream in(socket->peek(sizeof(quint32)));
        in.setVersion(QDataStream::Qt_6_0);
        in >> size;
    }
    if (qint64(size) > MaxMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32)) + qint64(size))
        return;
    socket->read(sizeof(quint32));
    const QByteArray payload = socket->read(size);
    QStringList params;
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    in >> params;
    if (in.status() != QDataStream::Ok)
        params.clear();
    socket->write(&AckByte, 1);
    socket->flush();
    emit instanceStarted(limitParams(params));
}
