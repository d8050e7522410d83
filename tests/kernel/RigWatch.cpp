// padmist-rig-watch: the device layer as the program runs it (monitor, port source, device manager),
// printing one line per event with the wall-clock time in milliseconds, so the kernel rig's scenarios
// can check what was reported and when:
//   <ms> added COM<n> <plug-and-play id> <name>      a microphone port arrived (monitor)
//   <ms> removed COM<n>                              it left (monitor)
//   <ms> summary COM<n> <serial number>              the device manager read its summary
// The port source is the one the program would choose (udev, or the virtual bus when
// PADMIST_VIRTUAL_BUS is set). Ends on SIGTERM, SIGINT or after --seconds.

#include "DeviceManagerListeners.h"
#include "DeviceMgr.h"
#include "PortSource.h"
#include "USBSerialDeviceMonitor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

void print(const QString& text) {
    QTextStream out(stdout);
    out << QDateTime::currentMSecsSinceEpoch() << u' ' << text << Qt::endl;
}

struct Printer : IUSBSerialDeviceEventListener, IDeviceManagerListener, IDeviceManagerConnectionListener {
    explicit Printer(TDeviceManager& m) : manager(m) {}
    void usbDeviceAdded(const TUSBSerialDeviceInfo& d) override {
        print(QStringLiteral("added COM%1 %2&%3 %4")
                  .arg(d.portNumber())
                  .arg(d.vendorId(), d.productId(), d.name()));
    }
    void usbDeviceRemoved(const TUSBSerialDeviceInfo& d) override {
        print(QStringLiteral("removed COM%1").arg(d.portNumber()));
    }
    void deviceInfoChanged() override {}
    void deviceSummaryReceived() override {
        const auto* d = manager.currentDevice();
        print(QStringLiteral("summary COM%1 %2").arg(d ? d->portNumber() : 0).arg(manager.serialNumber()));
    }
    void deviceConnected(bool) override {}
    void deviceConnectedWithError() override { print(QStringLiteral("error")); }
    void deviceRemoved() override {}
    TDeviceManager& manager;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 0;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--seconds"));
    if (at > 0 && at + 1 < args.size())
        seconds = args.at(at + 1).toInt();

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return 1;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    QSocketNotifier quitNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);

    const auto source = createPortSource();
    TUSBSerialDeviceMonitor monitor(source);
    TDeviceManager manager(monitor, source);
    Printer printer(manager);
    for (const auto& [vendor, product] : TDeviceManager::microphoneIdentities)
        monitor.addListener(QLatin1String(vendor), QLatin1String(product), &printer);
    manager.addListener(&printer);
    manager.addConnectionListener(&printer);
    manager.Start();
    print(QStringLiteral("watching"));
    const int rc = app.exec();
    manager.Stop();
    monitor.removeListener(&printer);
    return rc;
}
