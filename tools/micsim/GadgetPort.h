#pragma once
// Plugs a USB gadget in and out: a configfs gadget folder is bound to a device controller by writing the
// controller's name into its UDC file, and unbound by writing an empty line. On a machine with
// dummy_hcd the host side then sees a device arrive or leave, and the kernel's own cdc_acm makes or
// removes its tty.

#include <QString>

class GadgetPort {
public:
    // `udcName` empty: the first controller listed in /sys/class/udc (the sysfs root is a setting so
    // tests can point it at a folder of their own).
    GadgetPort(QString gadgetFolder, QString udcName,
               QString udcClassFolder = QStringLiteral("/sys/class/udc"));

    bool bind(QString* error = nullptr);
    // Safe to call when not bound.
    bool unbind(QString* error = nullptr);

    QString gadgetFolder() const { return folder; }
    QString udc() const;

private:
    bool writeUdc(const QByteArray& line, QString* error);

    QString folder;
    QString udcName;
    QString udcClass;
};
