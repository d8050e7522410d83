#pragma once
// What a later start hands to the first instance: its parameters and activation tokens as a QDataStream
// message, carried over the local channel in one frame (the message's length in four bytes, big-endian,
// then the message). Only Qt Core, so the fuzz target builds it on its own.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace InstanceMessage {

constexpr int HeaderBytes = 4;

QByteArray frame(const QByteArray& message);

enum class TFrameState {
    Incomplete, // more bytes are needed
    Complete,   // message holds the message; anything after it is ignored
    TooLong     // the header announces more than maxBytes
};
// Looks at what a connection has received so far.
TFrameState unframe(const QByteArray& received, qint64 maxBytes, QByteArray& message);

struct TContent {
    QStringList params;
    QString xdgActivationToken;
    QString startupId;
};

QByteArray encode(const TContent& content);
// Nothing but empty fields when the message is not a whole, well-formed one.
TContent decode(const QByteArray& message);

} // namespace InstanceMessage
