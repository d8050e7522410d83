#include "PowerMonitor.h"

#include <QDBusConnection>

TPowerMonitor::TPowerMonitor(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    connected = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                            this, SLOT(prepareForSleep(bool)));
}

void TPowerMonitor::prepareForSleep(bool start) { emit powerBroadcast(codeForPrepareForSleep(start)); }
