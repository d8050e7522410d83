#pragma once
// A D-Bus bus of the test's own (a real dbus-daemon) with logind's stand-in from python3-dbusmock on it,
// so that sleep and wake can be driven without touching the machine's system bus.
#include "MockBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <gtest/gtest.h>

class TPrivateSystemBus {
public:
    // Empty when the bus and logind are up; else why not.
    QString start() {
        const QString problem = bus.start();
        if (!problem.isEmpty())
            return problem;
        return bus.startTemplate(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"));
    }

    QString address() const { return bus.address(); }
    QDBusConnection connection() const { return bus.connection(); }

    void emitPrepareForSleep(bool start) {
        const QDBusMessage reply =
            bus.mockCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("EmitSignal"),
                         {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                          QStringLiteral("b"),
                          QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(start))})});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    // The inhibitors logind holds, as "what who why mode"; empty list also when the call failed.
    QStringList inhibitors() {
        const QDBusMessage reply = connection().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
        QStringList out;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            out.append(QStringList{what, who, why, mode}.join(QLatin1Char('|')));
        }
        list.endArray();
        return out;
    }

private:
    TMockBus bus;
};
