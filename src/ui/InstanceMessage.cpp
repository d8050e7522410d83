#include "InstanceMessage.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace InstanceMessage {

QByteArray frame(const QByteArray& message) {
    QByteArray out(HeaderBytes, '\0');
    qToBigEndian<quint32>(quint32(message.size()), out.data());
    return out + message;
}

TFrameState unframe(const QByteArray& received, qint64 maxBytes, QByteArray& message) {
    if (received.size() < HeaderBytes)
        return TFrameState::Incomplete;
    const quint32 size = qFromBigEndian<quint32>(received.constData());
    if (qint64(size) > maxBytes)
        return TFrameState::TooLong;
    if (received.size() < HeaderBytes + qint64(size))
        return TFrameState::Incomplete;
    message = received.mid(HeaderBytes, size);
    return TFrameState::Complete;
}

QByteArray encode(const TContent& content) {
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << content.params << content.xdgActivationToken << content.startupId;
    return message;
}

TContent decode(const QByteArray& message) {
    TContent content;
    QDataStream in(message);
    in.setVersion(QDataStream::Qt_6_0);
    // The list by hand: the stream's own operator reserves room for as many strings as the count says
    // before it reads one, and a count of two thousand million in a twelve-byte message asks for tens
    // of gigabytes. Every string takes at least its four length bytes, which bounds a real count.
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > quint32(message.size() / 4))
        return {};
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString param;
        in >> param;
        content.params.append(param);
    }
    in >> content.xdgActivationToken >> content.startupId;
    if (in.status() != QDataStream::Ok)
        return {};
    return content;
}

} // namespace InstanceMessage
