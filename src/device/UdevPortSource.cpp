/*
 * Lists the ttyACM nodes of USB devices through libudev, gives each an id in the Windows
 * plug-and-play spelling, and watches a udev netlink monitor for changes. open() must have made
 * the context first: without it candidateTtys throws and watchChanges returns -1. A listing runs
 * from candidateTtys, which yields sys paths, to listPorts, which gathers each device's USB
 * attributes into a TUsbIdentity and lets pnpDeviceId spell it. Listing and takeChanges both
 * filter names with portNumberForTty, so they agree on which ttys count.
 */
#include "UdevPortSource.h"

#include <QRegularExpression>

#include <libudev.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// A null device reads as an empty string, like a missing attribute; listPorts relies on this when
// a tty has no usb_interface parent. Trimming matters because the values are compared as exact
// strings and tested for emptiness.
QString attr(udev_device* device, const char* name) {
    const char* value = device ? udev_device_get_sysattr_value(device, name) : nullptr;
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

QString property(udev_device* device, const char* name) {
    const char* value = udev_device_get_property_value(device, name);
    return value ? QString::fromUtf8(value) : QString();
}

// Serial numbers become part of an id whose levels are split at backslashes; keep the id one level.
QString sanitisedSerial(const QString& serial) {
    QString out;
    for (QChar c : serial) {
        // The lower bound is exclusive, so spaces are replaced too: "AB 1\2" becomes "AB_1_2".
        // Characters are replaced, not dropped, which keeps the length.
        if (c.unicode() > 0x20 && c.unicode() < 0x7F && c != u'\\' && c != u',')
            out += c;
        else
            out += u'_';
    }
    return out;
}

// The guards release the udev objects on every way out of a scope, including the throws in
// candidateTtys and the continues in listPorts.
struct EnumerateGuard {
    udev_enumerate* e;
    ~EnumerateGuard() { udev_enumerate_unref(e); }
};
struct DeviceGuard {
    udev_device* d;
    ~DeviceGuard() { udev_device_unref(d); }
};

} // namespace

TUdevPortSource::TUdevPortSource() = default;

TUdevPortSource::~TUdevPortSource() {
    // The monitor was created from the context, so it is released before the context is.
    stopWatching();
    if (context)
        udev_unref(context);
}

bool TUdevPortSource::open(QString& reason) {
    // A repeated call keeps the context it already has, so an existing monitor stays valid.
    if (!context)
        context = udev_new();
    if (!context) {
        reason = QStringLiteral("udev_new failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

int TUdevPortSource::watchChanges() {
    // Calling again while watching gives the same descriptor. It belongs to the monitor and must
    // not be used after stopWatching.
    if (changeMonitor)
        return udev_monitor_get_fd(changeMonitor);
    if (!context)
        return -1;
    // "udev", not "kernel": the kernel's event comes before the node has its access rules.
    changeMonitor = udev_monitor_new_from_netlink(context, "udev");
    if (!changeMonitor)
        return -1; // no netlink in this environment (some containers): the timer's passes remain
    if (udev_monitor_filter_add_match_subsystem_devtype(changeMonitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(changeMonitor) < 0) {
        // Drops the half-configured monitor, so takeChanges reports nothing and a later call
        // starts from the beginning.
        stopWatching();
        return -1;
    }
    return udev_monitor_get_fd(changeMonitor);
}

bool TUdevPortSource::takeChanges() {
    if (!changeMonitor)
        return false;
    // The loop reads on after the first match, because events left in the socket would keep the
    // descriptor readable and wake a waiting thread again at once.
    bool changed = false;
    // The socket does not block: this ends when it is empty.
    while (udev_device* device = udev_monitor_receive_device(changeMonitor)) {
        DeviceGuard guard{device};
        const char* name = udev_device_get_sysname(device);
        // The event's action is not looked at: an add, a remove and a change of a ttyACM node all
        // count.
        if (name && portNumberForTty(QString::fromUtf8(name)))
            changed = true;
    }
    return changed;
}

void TUdevPortSource::stopWatching() {
    if (changeMonitor)
        udev_monitor_unref(changeMonitor);
    changeMonitor = nullptr;
}

std::optional<int> TUdevPortSource::portNumberForTty(const QString& ttyName) {
    // Six digits at most keep toInt and the added 1 well inside int range; "ttyACM12" gives 13,
    // while "ttyACM" and "ttyS0" give nothing.
    static const QRegularExpression acm(QStringLiteral("^ttyACM([0-9]{1,6})$"));
    const auto match = acm.match(ttyName);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt() + 1;
}

QString TUdevPortSource::devicePath(int portNumber) const {
    // The inverse of portNumberForTty: 1 gives /dev/ttyACM0, and numbers below 1 have no node.
    // Whether the node exists is not checked.
    if (portNumber < 1)
        return {};
    return QStringLiteral("/dev/ttyACM") + QString::number(portNumber - 1);
}

bool TUdevPortSource::isComposite(const TUsbIdentity& id) {
    // The interface count is tested first, so a device with one interface is never composite,
    // whatever its class. Two interfaces with class "02" also end as false, through the last test.
    if (id.numInterfaces <= 1)
        return false;
    if (id.deviceClass == QLatin1String("00"))
        return true;
    return id.deviceClass.compare(QLatin1String("ef"), Qt::CaseInsensitive) == 0 &&
           id.deviceSubClass == QLatin1String("02") && id.deviceProtocol == QLatin1String("01");
}

QString TUdevPortSource::pnpDeviceId(const TUsbIdentity& id) {
    // Vendor "23dc", product "0a1b" and serial "X 1" on a device that is not composite give
    // USB\VID_23DC&PID_0A1B\X_1.
    QString result = QStringLiteral("USB\\VID_") + id.vendorHex.toUpper() + QStringLiteral("&PID_") +
                     id.productHex.toUpper();
    // Two upper-case hex digits: interface 2 gives "&MI_02" and 10 gives "&MI_0A". An unknown
    // interface number (-1) leaves the suffix out even on a composite device.
    if (isComposite(id) && id.interfaceNumber >= 0)
        result += QStringLiteral("&MI_") + QStringLiteral("%1").arg(id.interfaceNumber, 2, 16, QLatin1Char('0')).toUpper();
    result += u'\\';
    result += id.serial.isEmpty() ? id.fallbackInstance : sanitisedSerial(id.serial);
    return result;
}

QStringList TUdevPortSource::candidateTtys() {
    if (!context)
        throw std::runtime_error("udev is not open");
    udev_enumerate* e = udev_enumerate_new(context);
    if (!e)
        throw std::runtime_error("udev_enumerate_new failed");
    EnumerateGuard eg{e};
    // The sysname match keeps the pass to the ACM nodes (a system has dozens of other ttys, and each
    // listed one costs a device object). A node udev has not finished yet has neither its access rules
    // nor its properties; it is listed by a later pass.
    if (udev_enumerate_add_match_subsystem(e, "tty") < 0 ||
        udev_enumerate_add_match_sysname(e, "ttyACM*") < 0 ||
        udev_enumerate_add_match_is_initialized(e) < 0 || udev_enumerate_scan_devices(e) < 0)
        throw std::runtime_error(std::string("udev enumeration failed: ") + std::strerror(errno));
    // The list entries belong to the enumeration, so the paths are copied out before the guard
    // releases it.
    QStringList syspaths;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        syspaths.append(QString::fromUtf8(udev_list_entry_get_name(entry)));
    }
    return syspaths;
}

std::vector<TSerialPortEntry> TUdevPortSource::listPorts() {
    std::vector<TSerialPortEntry> ports;
    // An exception from candidateTtys passes through to the caller, so a failed listing is not
    // mistaken for one without ports.
    for (const QString& syspath : candidateTtys()) {
        udev_device* tty = udev_device_new_from_syspath(context, syspath.toUtf8().constData());
        if (!tty)
            continue; // gone since the scan
        DeviceGuard tg{tty};
        // The "ttyACM*" match is looser than the number pattern; a name such as "ttyACM1234567"
        // gets this far and is skipped here.
        const auto number = portNumberForTty(QString::fromUtf8(udev_device_get_sysname(tty)));
        if (!number)
            continue;
        // Parents belong to the child device; they are not unreferenced here.
        udev_device* iface = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_interface");
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
        if (!usb)
            continue; // an ACM tty that is not on USB has no USB identity
        TUsbIdentity id;
        id.vendorHex = attr(usb, "idVendor");
        id.productHex = attr(usb, "idProduct");
        id.serial = attr(usb, "serial");
        id.deviceClass = attr(usb, "bDeviceClass");
        id.deviceSubClass = attr(usb, "bDeviceSubClass");
        id.deviceProtocol = attr(usb, "bDeviceProtocol");
        // A missing or unreadable count becomes 0, which isComposite treats like a single
        // interface.
        id.numInterfaces = attr(usb, "bNumInterfaces").toInt();
        bool ok = false;
        // The attribute is hexadecimal, so "0a" is 10. An empty string fails to convert, which
        // turns a missing interface into -1 rather than a valid 0.
        const int ifNumber = attr(iface, "bInterfaceNumber").toInt(&ok, 16);
        id.interfaceNumber = ok ? ifNumber : -1;
        // A device at bus place "1-4.2" gets "0&1&4&2". Devices without serials thus stay
        // distinct, but the id changes when one is plugged in elsewhere.
        id.fallbackInstance = QStringLiteral("0&") + QString::fromUtf8(udev_device_get_sysname(usb))
                                                         .replace(u'-', u'&')
                                                         .replace(u'.', u'&');
        // Without both numbers no usable USB id can be built, so the port is left out.
        if (id.vendorHex.isEmpty() || id.productHex.isEmpty())
            continue;

        // The hardware database name is preferred, then the device's own model text, in which udev
        // writes underscores for spaces, then a fixed name.
        QString model = property(tty, "ID_MODEL_FROM_DATABASE");
        if (model.isEmpty())
            model = property(tty, "ID_MODEL").replace(u'_', u' ');
        if (model.isEmpty())
            model = QStringLiteral("USB Serial Device");
        // The same COM name ends the display name and forms the device id, so ttyACM0 shows as
        // "<model> (COM1)" with the id "COM1".
        const QString comName = QStringLiteral("COM") + QString::number(*number);
        ports.push_back({pnpDeviceId(id), model + QStringLiteral(" (") + comName + u')', comName});
    }
    return ports;
}
