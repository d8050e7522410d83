#pragma once
// A D-Bus bus of the test's own (a real dbus-daemon) with logind's stand-in from python3-dbusmock on it,
// so that sleep and wake can be driven without touching the machine's system bus.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

class TPrivateSystemBus {
public:
    static constexpr const char* Python = "/usr/bin/python3"; // Debian's, where python3-dbusmock lives

    ~TPrivateSystemBus() {
        for (QProcess* p : {&logind, &daemon}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        if (!connectionName.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName);
    }

    // Empty when the bus and logind are up; else why not.
    QString start() {
        const QString daemonPath = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemonPath.isEmpty())
            return QStringLiteral("dbus-daemon is not installed (scripts/deps.sh test installs it)");
        if (QProcess::execute(QString::fromLatin1(Python),
                              {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
            return QStringLiteral("python3-dbusmock is not installed (scripts/deps.sh test installs it)");
        daemon.start(daemonPath, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                  QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(10000))
            return QStringLiteral("dbus-daemon did not start");
        while (!daemon.canReadLine()) {
            if (!daemon.waitForReadyRead(10000))
                return QStringLiteral("dbus-daemon gave no address");
        }
        busAddress = QString::fromUtf8(daemon.readLine()).trimmed();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
        logind.setProcessEnvironment(env);
        logind.start(QString::fromLatin1(Python), {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                                   QStringLiteral("--template"), QStringLiteral("logind")});
        if (!logind.waitForStarted(10000))
            return QStringLiteral("the logind stand-in did not start");

        connectionName = QStringLiteral("padmist-test-bus-") + QString::number(quintptr(this));
        QDBusConnection bus = connection();
        if (!bus.isConnected())
            return QStringLiteral("cannot connect to the private bus: ") + bus.lastError().message();
        if (!QTest::qWaitFor(
                [&] {
                    return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
                },
                20000))
            return QStringLiteral("the logind stand-in did not appear on the bus: ") +
                   QString::fromUtf8(logind.readAllStandardError());
        return {};
    }

    QString address() const { return busAddress; }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(busAddress, connectionName); }

    void emitPrepareForSleep(bool start) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
        call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep")
             << QStringLiteral("b")
             << QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(start))});
        const QDBusMessage reply = connection().call(call);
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
    QProcess daemon;
    QProcess logind;
    QString busAddress;
    QString connectionName;
};
