#pragma once
// Differential check of the reply handling: one stream of received bytes, fed to two device managers in
// two different chunkings, must leave the same values and the same listener calls. Shared by the
// fuzz target and the device tests. Needs a QCoreApplication.
//
// Input: byte 0 picks the command whose reply is awaited (summary, rename, TalkRange, channels,
// defaults), bytes 1 and 2 seed the two chunkings (0 in byte 1 means the whole stream in one piece),
// and the rest is the stream, at most 2048 bytes: past that the buffer limit empties the buffer at
// chunk boundaries, which by design depends on the chunking.

#include "DeviceMgr.h"
#include "PortSource.h"

#include <QCoreApplication>
#include <QStringList>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>

// Starts the served device afresh: values reset, nothing gathered or awaited, the link's tag idle.
struct TDeviceManagerTestAccess {
    static void restart(TDeviceManager& m) {
        m.abandonPendingCommand();
        m.setCurrentDevice(m.currentDevice());
        m.fBattery = -1;
        m.previousByte = 0;
        m.responseTimer.stop();
        m.pollTimer.stop();
        if (m.comms())
            m.comms()->resetTag();
    }
};

namespace replychunking {

class OnePortSource final : public TPortSource {
public:
    explicit OnePortSource(QString path) : path(std::move(path)) {}
    bool open(QString&) override { return true; }
    std::vector<TSerialPortEntry> listPorts() override { return {}; }
    QString devicePath(int portNumber) const override { return portNumber == 1 ? path : QString(); }
    QString describe() const override { return QStringLiteral("one pseudo-terminal"); }

private:
    QString path;
};

class Recorder : public IDeviceManagerListener,
                 public IDeviceManagerConnectionListener,
                 public IDeviceBrickedDeviceConnectedListener,
                 public IDeviceManagerDeviceAsyncOperationListener {
public:
    void deviceInfoChanged() override { events.append(QStringLiteral("info")); }
    void deviceSummaryReceived() override { events.append(QStringLiteral("summary")); }
    void deviceConnected(bool q) override { events.append(QStringLiteral("connected ") + QString::number(q)); }
    void deviceConnectedWithError() override { events.append(QStringLiteral("error")); }
    void deviceRemoved() override { events.append(QStringLiteral("removed")); }
    void brickedDeviceConnected(int port) override { events.append(QStringLiteral("help ") + QString::number(port)); }
    void asyncOperationCompleted(int tag, bool ok) override {
        events.append(QStringLiteral("done ") + QString::number(tag) + u' ' + QString::number(ok));
    }
    QStringList events;
};

// A manager serving a pseudo-terminal whose other end nobody answers from.
class Rig {
public:
    Rig() {
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        slaveKeeper = slave;
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        source = std::make_shared<OnePortSource>(QString::fromLocal8Bit(ttyname(slave)));
        monitor = std::make_unique<TUSBSerialDeviceMonitor>(source);
        manager = std::make_unique<TDeviceManager>(*monitor, source);
        manager->addListener(&rec);
        manager->addConnectionListener(&rec);
        manager->addBrickedListener(&rec);
    }
    ~Rig() {
        manager->Stop();
        manager.reset();
        monitor.reset();
        ::close(master);
        ::close(slaveKeeper);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Fresh device, command `command` sent, then `stream` delivered in chunks drawn from `seed`.
    QString run(int command, unsigned seed, QByteArrayView stream) {
        if (!manager->isDeviceConnected()) {
            manager->setResponseTimeout(1000000);
            manager->setPollInterval(1000000);
            manager->setCommandTimeout(1000000);
            // Fires at the next event pass: after the whole stream, never between chunks.
            manager->setLineEndGap(0);
            manager->usbDeviceAdded(device);
        }
        // The port stays open between inputs: opening one costs a disk flush for its lock file.
        TDeviceManagerTestAccess::restart(*manager);
        switch (command) {
        case 1:
            manager->SetDeviceNameAsync(QStringLiteral("n"), &rec);
            break;
        case 2:
            manager->SetTalkRangeAsync(2, &rec);
            break;
        case 3:
            manager->SetChannelsAsync(1, 2, &rec);
            break;
        case 4:
            manager->RestoreDefaultsAsync(&rec);
            break;
        default:
            break;
        }
        drain();
        rec.events.clear();

        std::minstd_rand rng(seed);
        qsizetype at = 0;
        while (at < stream.size()) {
            qsizetype n = stream.size() - at;
            if (seed != 0)
                n = std::min<qsizetype>(n, 1 + static_cast<qsizetype>(rng() % 24));
            // Delivered the way the serial link delivers a read: with its current tag.
            manager->comms()->commReceiveData(stream.data() + at, static_cast<int>(n));
            at += n;
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        drain();

        const TDeviceManager& m = *manager;
        return QStringList{m.name(), m.serialNumber(), m.firmwareVersion(), QString::number(m.channel1()),
                           QString::number(m.channel2()), QString::number(m.talkRange()),
                           QString::number(m.battery()), QString::number(m.awaitedOperation()),
                           QString::number(m.isCommandPending()), QString::number(m.comms()->tag()),
                           rec.events.join(u',')}
            .join(QStringLiteral(" | "));
    }

private:
    void drain() {
        char buf[4096];
        while (::read(master, buf, sizeof buf) > 0) {
        }
    }

    int master = -1;
    int slaveKeeper = -1;
    std::shared_ptr<OnePortSource> source;
    std::unique_ptr<TUSBSerialDeviceMonitor> monitor;
    std::unique_ptr<TDeviceManager> manager;
    Recorder rec;
    TUSBSerialDeviceInfo device{QStringLiteral("VID_23DC"), QStringLiteral("PID_5081"), QStringLiteral("mic"), 1};
};

struct Outcome {
    QString first;
    QString second;
    bool same() const { return first == second; }
};

// Runs one input through both rigs.
inline Outcome compareChunkings(Rig& a, Rig& b, const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return {};
    const int command = data[0] % 5;
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 3),
                                static_cast<qsizetype>(std::min<std::size_t>(size - 3, TCommsModule::maxChunkSize)));
    return {a.run(command, data[1], stream), b.run(command, 1000u + data[2], stream)};
}

} // namespace replychunking
