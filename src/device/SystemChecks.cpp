/*
 * Answers both questions afresh on each call, from /proc and libudev on Linux; elsewhere the
 * answers are false and nothing.
 */
#include "SystemChecks.h"

#include <QDir>
#include <QFile>

#if defined(Q_OS_LINUX)
#include <libudev.h>
#include <sys/stat.h>
#define PADMIST_HAVE_UDEV_PROPERTIES 1
#endif

bool isProcessRunning(const QString& name) {
#if defined(Q_OS_LINUX)
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile comm(QStringLiteral("/proc/") + entry + QStringLiteral("/comm"));
        // The file's text ends in a newline, hence the trim. The kernel keeps at most 15 bytes of
        // a process name there, so a longer name finds no match. A process that ended since the
        // listing fails to open and is passed over.
        if (comm.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(comm.readAll()).trimmed() == name)
            return true;
    }
#else
    (void)name;
#endif
    return false;
}

std::optional<QString> udevNodeProperty(const QString& devicePath, const char* key) {
#ifdef PADMIST_HAVE_UDEV_PROPERTIES
    struct stat info {};
    // st_rdev identifies a device only for device nodes; stat follows a symbolic link to its
    // target.
    if (::stat(QFile::encodeName(devicePath).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return std::nullopt;
    udev* context = udev_new();
    if (!context)
        return std::nullopt;
    std::optional<QString> value;
    if (udev_device* device = udev_device_new_from_devnum(context, 'c', info.st_rdev)) {
        // The text belongs to the device, so it is copied before the unref.
        if (const char* text = udev_device_get_property_value(device, key))
            value = QString::fromUtf8(text);
        udev_device_unref(device);
    }
    udev_unref(context);
    return value;
#else
    (void)devicePath;
    (void)key;
    return std::nullopt;
#endif
}
