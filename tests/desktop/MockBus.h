#pragma once
// A D-Bus bus of the test's own (a real dbus-daemon) with services of python3-dbusmock's templates on
// it, so that the desktop's services can be driven and their calls read without the machine's buses.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

class TMockBus {
public:
    static constexpr const char* Python = "/usr/bin/python3"; // Debian's, where python3-dbusmock lives

    ~TMockBus() {
        for (auto& p : mocks)
            stop(*p);
        stop(daemon);
        if (!connectionName.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName);
    }

    // Empty when the bus is up; else why not.
    QString start() {
        const QString daemonPath = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemonPath.isEmpty())
            return QStringLiteral("dbus-daemon is not installed (scripts/deps.sh test installs it)");
        if (QProcess::execute(QString::fromLatin1(Python),
                              {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
            return QStringLiteral("python3-dbusmock is not installed (scripts/deps.sh test installs it)");
        // A configuration of its own: the standard session configuration would let the bus start any
        // service installed on the machine (a desktop's notification server, say) on first use. This
        // one knows only the test's own, empty service folder.
        if (!folder.isValid() || !QDir().mkpath(folder.filePath(QStringLiteral("services"))))
            return QStringLiteral("cannot make the bus's folder");
        QFile config(folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the bus's configuration");
        config.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n"
                "  <type>session</type>\n"
                "  <keep_umask/>\n"
                "  <listen>unix:dir=%1</listen>\n"
                "  <servicedir>%2</servicedir>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n")
                .arg(folder.path().toHtmlEscaped(),
                     folder.filePath(QStringLiteral("services")).toHtmlEscaped())
                .toUtf8());
        config.close();
        daemon.start(daemonPath, {QStringLiteral("--config-file=") + config.fileName(),
                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(10000))
            return QStringLiteral("dbus-daemon did not start");
        while (!daemon.canReadLine()) {
            if (!daemon.waitForReadyRead(10000))
                return QStringLiteral("dbus-daemon gave no address");
        }
        busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
        connectionName = QStringLiteral("padmist-mock-bus-") + QString::number(quintptr(this));
        if (!connection().isConnected())
            return QStringLiteral("cannot connect to the private bus");
        return {};
    }

    // Starts a template's service (on this bus, whichever bus the template is meant for) and waits for
    // its name. parameters: the template's JSON parameters, or empty.
    QString startTemplate(const QString& name, const QString& service, const QString& parameters = {}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
        process->setProcessEnvironment(env);
        QStringList args{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                         QStringLiteral("--template"), name};
        if (!parameters.isEmpty())
            args << QStringLiteral("-p") << parameters;
        process->start(QString::fromLatin1(Python), args);
        if (!process->waitForStarted(10000))
            return QStringLiteral("the %1 stand-in did not start").arg(name);
        QProcess* raw = process.get();
        mocks.push_back(std::move(process));
        QDBusConnection bus = connection();
        if (!QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(service).value(); }, 20000))
            return QStringLiteral("the %1 stand-in did not appear on the bus: %2")
                .arg(name, QString::fromUtf8(raw->readAllStandardError()));
        return {};
    }

    QString address() const { return busAddress; }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(busAddress, connectionName); }

    // A call of org.freedesktop.DBus.Mock on a stand-in's object; the reply.
    QDBusMessage mockCall(const QString& service, const QString& path, const QString& method,
                          const QVariantList& args = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
        call.setArguments(args);
        return connection().call(call, QDBus::Block, 10000);
    }

    // The calls the stand-in received on its object: method name and arguments each.
    struct TCall {
        QString method;
        QVariantList args;
    };
    std::vector<TCall> calls(const QString& service, const QString& path) {
        std::vector<TCall> out;
        const QDBusMessage reply = mockCall(service, path, QStringLiteral("GetCalls"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            qulonglong time = 0;
            TCall call;
            list.beginStructure();
            list >> time >> call.method;
            list.beginArray();
            while (!list.atEnd()) {
                QDBusVariant value;
                list >> value;
                call.args.append(value.variant());
            }
            list.endArray();
            list.endStructure();
            out.push_back(call);
        }
        list.endArray();
        return out;
    }

private:
    static void stop(QProcess& p) {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    QTemporaryDir folder; // the bus's configuration, socket and service folder
    QProcess daemon;
    std::vector<std::unique_ptr<QProcess>> mocks;
    QString busAddress;
    QString connectionName;
};
