/*
 * Turns bind() and unbind() into writes to the gadget's UDC file, both through writeUdc(). No
 * bound state is kept here: the controller is looked up at each bind(), and unbind() asks the file
 * itself.
 */
#include "GadgetPort.h"

#include <QDir>
#include <QFile>

GadgetPort::GadgetPort(QString gadgetFolder, QString udc, QString udcClassFolder)
    : folder(std::move(gadgetFolder)), udcName(std::move(udc)), udcClass(std::move(udcClassFolder)) {}

QString GadgetPort::udc() const {
    if (!udcName.isEmpty())
        return udcName;
    // Sorted by name, so the choice does not depend on the folder's own order.
    const QStringList found = QDir(udcClass).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    return found.isEmpty() ? QString() : found.first();
}

bool GadgetPort::bind(QString* error) {
    const QString name = udc();
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("no USB device controller in ") + udcClass;
        return false;
    }
    return writeUdc(name.toUtf8() + '\n', error);
}

// If the file cannot be read, the write is still tried and reports the error.
bool GadgetPort::unbind(QString* error) {
    QFile f(QDir(folder).filePath(QStringLiteral("UDC")));
    // configfs refuses the empty line with ENODEV when the gadget is not bound: read first.
    if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed().isEmpty())
        return true;
    return writeUdc("\n", error);
}

bool GadgetPort::writeUdc(const QByteArray& line, QString* error) {
    // One write() call: configfs takes the attribute's value from the first write.
    QFile f(QDir(folder).filePath(QStringLiteral("UDC")));
    // Unbuffered, so the kernel's refusal shows in the result of write() and not only when the
    // file is closed.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(line) != line.size()) {
        if (error)
            *error = QStringLiteral("cannot write %1 into %2: %3")
                         .arg(QString::fromUtf8(line.trimmed()), f.fileName(), f.errorString());
        return false;
    }
    return true;
}
