#pragma once
// Tells the main window when the computer is about to sleep and when it has woken, from logind's
// PrepareForSleep signal on the system bus. While the program runs it holds a "delay" sleep inhibitor,
// so the system waits for the suspend step (the serial port closed) before it sleeps; the inhibitor is
// released once that step has run and taken again after waking. Without a system bus there are simply
// no events.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

class TPowerMonitor : public QObject {
    Q_OBJECT
public:
    // Power event codes, as the main window's handler knows them.
    static constexpr int PBT_APMSUSPEND = 4;
    static constexpr int PBT_APMRESUMECRITICAL = 6;
    static constexpr int PBT_APMRESUMESUSPEND = 7;
    static constexpr int PBT_APMRESUMEAUTOMATIC = 18;

    // On the system bus (DBUS_SYSTEM_BUS_ADDRESS names another one).
    explicit TPowerMonitor(QObject* parent = nullptr);
    TPowerMonitor(const QDBusConnection& bus, QObject* parent);

    // True when the subscription to the bus succeeded.
    bool isConnected() const { return connected; }
    // True while this program delays the system's sleep.
    bool holdsSleepInhibitor() const { return inhibitor.isValid(); }

    // PrepareForSleep(true) means "going to sleep", false "woken up".
    static int codeForPrepareForSleep(bool start) { return start ? PBT_APMSUSPEND : PBT_APMRESUMEAUTOMATIC; }

signals:
    // Connected handlers run before the inhibitor is released: the suspend step happens inside this call.
    void powerBroadcast(int code);

private slots:
    void prepareForSleep(bool start);

private:
    void takeInhibitor();

    QDBusConnection bus;
    QDBusUnixFileDescriptor inhibitor;
    bool connected = false;
    bool sleeping = false;
};
