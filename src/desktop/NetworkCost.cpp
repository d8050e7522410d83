/*
 * Reads one property by a blocking D-Bus call and turns it into a TAnswer. Each failure sets
 * problem and leaves metered at Unknown, so isMetered() is then false even for a caller that
 * ignores problem.
 */
#include "NetworkCost.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace NetworkCost {

TAnswer ask(const QDBusConnection& bus, int timeoutMs) {
    TAnswer answer;
    if (!bus.isConnected()) {
        answer.problem = QStringLiteral("no system bus");
        return answer;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("/org/freedesktop/NetworkManager"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.NetworkManager") << QStringLiteral("Metered");
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // A reply without arguments carries no error name, so it gets the plain text.
        answer.problem = reply.errorName().isEmpty()
                             ? QStringLiteral("no answer from NetworkManager")
                             : reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        return answer;
    }
    // Get wraps the property in a D-Bus variant, which has to be unwrapped before the number can
    // be read.
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    // Checked before the cast, which would take any number: 4 passes, 5 is reported as a problem.
    if (!ok || number > uint(TMetered::GuessNo)) {
        answer.problem =
            QStringLiteral("NetworkManager's Metered is not one of its values: ") + value.toString();
        return answer;
    }
    answer.metered = TMetered(number);
    return answer;
}

} // namespace NetworkCost
