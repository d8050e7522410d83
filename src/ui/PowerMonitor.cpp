#include "PowerMonitor.h"

#include "Logger.h"
#include "ResourceStrings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString Service = QStringLiteral("org.freedesktop.login1");
const QString Path = QStringLiteral("/org/freedesktop/login1");
const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

TPowerMonitor::TPowerMonitor(QObject* parent) : TPowerMonitor(QDBusConnection::systemBus(), parent) {}

TPowerMonitor::TPowerMonitor(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), bus(connection) {
    if (!bus.isConnected())
        return;
    connected = bus.connect(Service, Path, Manager, QStringLiteral("PrepareForSleep"), this,
                            SLOT(prepareForSleep(bool)));
    if (connected)
        takeInhibitor();
}

void TPowerMonitor::takeInhibitor() {
    if (inhibitor.isValid())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << ResourceStrings::appTitle()
         << QStringLiteral("Closing the microphone's serial port") << QStringLiteral("delay");
    // Asked without waiting: the answer comes through the event loop, as the signals do.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError()) {
            TLogger::error(QStringLiteral("Exception in takeInhibitor: ") + reply.error().message());
            return;
        }
        // An answer that comes after the system began to sleep is dropped with the reply.
        if (!inhibitor.isValid() && !sleeping)
            inhibitor = reply.value();
    });
}

void TPowerMonitor::prepareForSleep(bool start) {
    sleeping = start;
    emit powerBroadcast(codeForPrepareForSleep(start));
    if (start)
        inhibitor = QDBusUnixFileDescriptor(); // the suspend step has run: the system may sleep
    else
        takeInhibitor();
}
