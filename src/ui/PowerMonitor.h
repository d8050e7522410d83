#pragma once
// Tells the main window when the computer is about to sleep and when it has woken, from logind's
// PrepareForSleep signal on the system bus. Without a system bus there are simply no events.

#include <QObject>

class TPowerMonitor : public QObject {
    Q_OBJECT
public:
    // Power event codes, as the main window's handler knows them.
    static constexpr int PBT_APMSUSPEND = 4;
    static constexpr int PBT_APMRESUMECRITICAL = 6;
    static constexpr int PBT_APMRESUMESUSPEND = 7;
    static constexpr int PBT_APMRESUMEAUTOMATIC = 18;

    explicit TPowerMonitor(QObject* parent = nullptr);

    // True when the subscription to the system bus succeeded.
    bool isConnected() const { return connected; }

    // PrepareForSleep(true) means "going to sleep", false "woken up".
    static int codeForPrepareForSleep(bool start) { return start ? PBT_APMSUSPEND : PBT_APMRESUMEAUTOMATIC; }

signals:
    void powerBroadcast(int code);

private slots:
    void prepareForSleep(bool start);

private:
    bool connected = false;
};
