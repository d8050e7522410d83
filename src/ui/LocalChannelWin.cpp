// The transport on Windows: a named pipe through Qt's local sockets, reachable by the same user only.
#include "LocalChannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

namespace LocalChannel {

namespace {
constexpr char AckByte = 'A';
constexpr int HeaderBytes = 4; // message length, big-endian
} // namespace

// Blocks in the socket's own waitFor calls and so needs no running event loop. The frame is the
// length, then the message: 300 bytes of message give the header bytes 00 00 01 2C.
TSendResult send(const QString& name, const QByteArray& message, int waitMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(waitMs)) {
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                   ? TSendResult::NoServer
                   : TSendResult::NoAnswer;
    }
    QByteArray frame(HeaderBytes, '\0');
    qToBigEndian<quint32>(quint32(message.size()), frame.data());
    socket.write(frame + message);
    if (!socket.waitForBytesWritten(waitMs) || !socket.waitForReadyRead(waitMs))
        return TSendResult::NoAnswer;
    char ack = 0;
    if (socket.read(&ack, 1) != 1 || ack != AckByte)
        return TSendResult::NoAnswer;
    socket.disconnectFromServer();
    return TSendResult::Done;
}

struct TServer::TPrivate {
    QLocalServer server;
};

TServer::TServer() : d(std::make_unique<TPrivate>()) {}

TServer::~TServer() { d->server.close(); }

std::unique_ptr<TServer> TServer::listen(const QString& name) {
    std::unique_ptr<TServer> self(new TServer);
    QLocalServer& server = self->d->server;
    // Must come before listen(), as the access option applies when the pipe is created.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(name)) {
        if (server.serverError() != QAbstractSocket::AddressInUseError)
            return nullptr;
        QLocalServer::removeServer(name);
        if (!server.listen(name))
            return nullptr;
    }
    TServer* owner = self.get();
    connect(&server, &QLocalServer::newConnection, owner, [owner] {
        while (QLocalSocket* socket = owner->d->server.nextPendingConnection()) {
            // The socket is a child of the QLocalServer, which would otherwise keep it until the
            // server itself is destroyed.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto read = [owner, socket] {
                if (socket->bytesAvailable() < HeaderBytes)
                    return;
                char header[HeaderBytes];
                // Peeked, not read: while the message is incomplete, the header must stay at the
                // front for the next call.
                socket->peek(header, HeaderBytes);
                const quint32 size = qFromBigEndian<quint32>(header);
                // Widened to 64 bits so that a length above the signed 32-bit range does not turn
                // negative and pass the test.
                if (qint64(size) > MaxMessageBytes) {
                    socket->abort();
                    return;
                }
                if (socket->bytesAvailable() < HeaderBytes + qint64(size))
                    return;
                socket->read(HeaderBytes);
                const QByteArray message = socket->read(size);
                socket->write(&AckByte, 1);
                // Sends the byte now, not at the next turn of the event loop: the slots called
                // next may take long, and the client's wait is limited.
                socket->flush();
                emit owner->messageReceived(message);
            };
            connect(socket, &QLocalSocket::readyRead, owner, read);
            // Data may have arrived before readyRead was connected, and no signal would follow for
            // it, so the buffer is checked once by hand.
            read();
        }
    });
    return self;
}

} // namespace LocalChannel
