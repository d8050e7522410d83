#pragma once
// Port source for real USB serial ports on Linux, read from udev. The microphone is a CDC-ACM device,
// so COM n stands for /dev/ttyACM(n-1): COM1 is ttyACM0, as a Windows port component counts from 0 for
// COM1. Ids are spelled as Windows spells them so the monitor's rules apply unchanged.

#include "PortSource.h"

#include <QStringList>

#include <optional>

struct udev;
struct udev_monitor;

class TUdevPortSource final : public TPortSource {
public:
    TUdevPortSource();
    ~TUdevPortSource() override;
    TUdevPortSource(const TUdevPortSource&) = delete;
    TUdevPortSource& operator=(const TUdevPortSource&) = delete;

    bool open(QString& reason) override;
    std::vector<TSerialPortEntry> listPorts() override;
    QString devicePath(int portNumber) const override;
    QString describe() const override { return QStringLiteral("udev"); }
    // A udev monitor on the netlink socket for the tty subsystem: events come once udev has finished a
    // node, when the next pass lists it as initialised. Only ttyACM nodes count as changes.
    int watchChanges() override;
    bool takeChanges() override;
    void stopWatching() override;

    // Sys paths of the initialised ttyACM nodes, the only ttys a pass looks at. Throws std::runtime_error
    // when udev cannot list them.
    QStringList candidateTtys();

    // The number of the COM port for a tty name ("ttyACM0" gives 1); nothing for other ttys.
    static std::optional<int> portNumberForTty(const QString& ttyName);

    // USB descriptor values of the device behind one tty, as udev's sysfs attributes give them.
    struct TUsbIdentity {
        QString vendorHex;    // idVendor, e.g. "23dc"
        QString productHex;   // idProduct
        QString serial;       // iSerialNumber text; empty when the device has none
        QString deviceClass;  // bDeviceClass, e.g. "02"
        QString deviceSubClass;
        QString deviceProtocol;
        int numInterfaces = 1;
        int interfaceNumber = -1; // bInterfaceNumber of the tty's interface; -1 when unknown
        QString fallbackInstance; // stands in for a missing serial: the device's place on the bus
    };
    // Windows gives each interface its own device node (and an `&MI_xx` suffix) when it splits a device
    // with the generic composite driver: several interfaces and a device class of 0, or the interface
    // association class EF/02/01. A device of class 02 (CDC) is bound whole by the modem driver.
    static bool isComposite(const TUsbIdentity& identity);
    // `USB\VID_XXXX&PID_XXXX[&MI_xx]\<serial>`, hex upper-case.
    static QString pnpDeviceId(const TUsbIdentity& identity);

private:
    ::udev* context = nullptr;
    ::udev_monitor* changeMonitor = nullptr;
};
