#pragma once
// Publishes serial ports on the virtual USB bus: one `COM<n>.dev` file per port, written atomically,
// and a `COM<n>.claim` file that keeps the port number unique among all writers on the bus.

#include <QString>

struct BusDevice {
    QString pnpDeviceId; // USB\VID_xxxx&PID_xxxx\<serial>
    QString name;        // display name; "{port}" is replaced by COM<n>
    QString devicePath;  // what a reader opens
};

class VirtualBusPort {
public:
    explicit VirtualBusPort(QString busFolder);
    ~VirtualBusPort();
    VirtualBusPort(const VirtualBusPort&) = delete;
    VirtualBusPort& operator=(const VirtualBusPort&) = delete;

    // Claims a port number: `preferred` when it is given (> 0) and free, else the lowest free number
    // from 1 on, unless `strict`, where only `preferred` will do. Returns the number, or 0.
    int claim(int preferred, bool strict, QString* error = nullptr);
    // Writes the device file for the claimed number.
    bool publish(const BusDevice& device, QString* error = nullptr);
    // Removes the device file and the claim.
    void release();

    int portNumber() const { return port; }
    QString busFolder() const { return folder; }
    QString deviceFilePath() const;

    static QString devicePathFor(const QString& folder, int port);

private:
    bool tryClaim(int n);

    QString folder;
    int port = 0;
};
