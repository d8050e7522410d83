#pragma once
// Where the USB serial device monitor learns which serial ports exist, and where the serial link learns
// which device path stands behind a COM number. One source is active per process; each maps its port
// numbers to device paths in exactly one place (`devicePath`).

#include <QString>

#include <memory>
#include <vector>

// One serial port as a source reports it, spelled the way the monitor's rules expect: a Windows-style
// plug-and-play id (`USB\VID_xxxx&PID_xxxx\<serial>`), a display name and a device id "COM<n>".
struct TSerialPortEntry {
    QString pnpDeviceId; // empty when the port has none
    QString name;
    QString deviceId;
};

class TPortSource {
public:
    virtual ~TPortSource() = default;

    // Prepares the source for listing, on the thread that will list. False, with the reason, when the
    // source cannot be reached at all; the monitor then gives up.
    virtual bool open(QString& reason) = 0;
    // The serial ports present now. Throws std::runtime_error when they cannot be listed. Called on one
    // thread only (the monitor's).
    virtual std::vector<TSerialPortEntry> listPorts() = 0;
    // The path to open for COM portNumber; empty when the source knows no such port. Callable from any
    // thread.
    virtual QString devicePath(int portNumber) const = 0;
    // Test-only: a system error number (EACCES, EBUSY, EAGAIN) that opening COM portNumber is to fail
    // with instead of opening, for refusals the test cannot produce (a test run as root is never refused
    // access). 0, the default and what every real source gives, opens normally. Callable from any thread.
    virtual int simulatedOpenError(int /*portNumber*/) const { return 0; }
    // Short name for log lines ("udev", "virtual bus /path").
    virtual QString describe() const = 0;
    // True when the ports are simulated microphones (the virtual bus), never real hardware. Sources that
    // reach real devices keep the default.
    virtual bool isSimulated() const { return false; }
    // True when COM portNumber is provably a simulated microphone: a simulated source, and a device
    // that cannot be USB hardware (a pseudo-terminal). A bus file naming a real tty does not count, so a
    // sample firmware file never reaches real hardware through it.
    bool isSimulatedPort(int portNumber) const;

    // Change events, on the thread that lists. `watchChanges` starts watching and gives a descriptor that
    // becomes readable when a port may have come or gone, or -1 when the source cannot watch (the
    // monitor then relies on its timer alone). `takeChanges` reads what the descriptor holds and tells
    // whether any of it concerns a port; `stopWatching` closes it.
    virtual int watchChanges() { return -1; }
    virtual bool takeChanges() { return false; }
    virtual void stopWatching() {}
};

// True when PADMIST_DEVICE_POLLING is "1": the monitor and the serial link then poll on their timers
// alone, as before change events, for comparison. Read once.
bool devicePollingSelected();

// The virtual bus when PADMIST_VIRTUAL_BUS names a folder, otherwise the platform's own source.
std::shared_ptr<TPortSource> createPortSource();

// The source chosen when it is first asked for; the same object for the rest of the run.
std::shared_ptr<TPortSource> activePortSource();
