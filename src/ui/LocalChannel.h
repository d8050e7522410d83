#pragma once
// The one-instance hand-over's transport: a local stream socket that only the same user can reach. A
// client sends one message and waits for the server's one-byte acknowledgement; the server reads whole
// messages, acknowledges each and closes the connection.
//
// On Unix it is a plain AF_UNIX socket: the toolkit's network library, with the Kerberos, proxy and
// resolver libraries it brings, cost the program's start more than everything else the socket does.
// Both ends check that the peer runs as the same user. On Windows it is a named pipe through Qt.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace LocalChannel {

// Upper bound of one message in bytes; a longer one is dropped unread.
constexpr qint64 MaxMessageBytes = 64 * 1024;

enum class TSendResult {
    Done,     // the server acknowledged the message
    NoServer, // nobody listens on the name (nothing there, or a socket left over by an ended process)
    NoAnswer  // something is there but did not take the message within the wait, or belongs to another user
};

// Sends one message to the server of the given name. Each of its waits (connect, write, acknowledgement)
// lasts at most waitMs.
TSendResult send(const QString& name, const QByteArray& message, int waitMs);

class TServer : public QObject {
    Q_OBJECT
public:
    // Listens on the name, replacing a left-over socket of that name; nothing when that is not possible.
    static std::unique_ptr<TServer> listen(const QString& name);
    ~TServer() override;

signals:
    // A client's whole message, already acknowledged.
    void messageReceived(const QByteArray& message);

private:
    TServer();
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};

} // namespace LocalChannel
