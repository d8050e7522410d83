#include "PortSource.h"

#include "VirtualBusPortSource.h"

#ifdef Q_OS_LINUX
#include "UdevPortSource.h"
#endif

#include <QFile>
#include <QtGlobal>

#include <mutex>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

#ifndef Q_OS_LINUX
// Platforms without a source of their own yet still run against the virtual bus.
class TNoPortSource final : public TPortSource {
public:
    bool open(QString& reason) override {
        reason = QStringLiteral("no serial port source on this platform");
        return false;
    }
    std::vector<TSerialPortEntry> listPorts() override { return {}; }
    QString devicePath(int portNumber) const override {
        return QStringLiteral("\\\\.\\COM") + QString::number(portNumber);
    }
    QString describe() const override { return QStringLiteral("none"); }
};
#endif

} // namespace

bool TPortSource::isSimulatedPort(int portNumber) const {
    if (!isSimulated())
        return false;
#ifdef Q_OS_LINUX
    // Pseudo-terminal followers are character devices of majors 136 to 143 (Unix98 ptys).
    struct stat st {};
    if (::stat(QFile::encodeName(devicePath(portNumber)).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned int majorNumber = major(st.st_rdev);
    return majorNumber >= 136 && majorNumber <= 143;
#else
    // No way to tell a simulated port from hardware here: nothing counts as simulated.
    Q_UNUSED(portNumber);
    return false;
#endif
}

std::shared_ptr<TPortSource> createPortSource() {
    const QString bus = qEnvironmentVariable("PADMIST_VIRTUAL_BUS");
    if (!bus.isEmpty())
        return std::make_shared<TVirtualBusPortSource>(bus);
#ifdef Q_OS_LINUX
    return std::make_shared<TUdevPortSource>();
#else
    return std::make_shared<TNoPortSource>();
#endif
}

bool devicePollingSelected() {
    static const bool polling = qEnvironmentVariable("PADMIST_DEVICE_POLLING") == QLatin1String("1");
    return polling;
}

std::shared_ptr<TPortSource> activePortSource() {
    static std::once_flag once;
    static std::shared_ptr<TPortSource> source;
    std::call_once(once, [] { source = createPortSource(); });
    return source;
}
