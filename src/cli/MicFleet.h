#pragma once
// Every microphone plugged in, each served by a device manager of its own kept to its port: the
// window's record, protocol, serial link and reply handling, side by side.

#include "DeviceManagerListeners.h"
#include "DeviceMgr.h"
#include "PlanFile.h"
#include "USBSerialDeviceMonitor.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TPortSource;

class TMicrophone : public IDeviceManagerListener,
                    public IDeviceManagerConnectionListener,
                    public IDeviceBrickedDeviceConnectedListener,
                    public IDeviceManagerDeviceAsyncOperationListener {
public:
    enum class TState { Pending, Ok, NeedsUpdate, NoReply, CannotOpen, Gone };

    TMicrophone(TUSBSerialDeviceMonitor& monitor, std::shared_ptr<TPortSource> ports,
                const TUSBSerialDeviceInfo& device, int timeoutMs);
    ~TMicrophone() override;

    int port = 0;
    QString devicePath;
    QString vendorId;  // "23DC"
    QString productId; // "5081"
    TState state = TState::Pending;
    QString error; // cannot-open: the cause
    int summaries = 0;
    int removals = 0; // deviceRemoved notifications, during an update too
    TDeviceManager& manager() { return *fManager; }
    const TDeviceManager& manager() const { return *fManager; }

    // "teacher", "student" or "unknown", from the product id.
    QString kind() const;
    static QString stateName(TState state);

    // A setting command and its outcome. Started by the fleet's jobs.
    bool asyncDone = false;
    bool asyncSuccess = false;
    int summariesAtCompletion = 0; // `summaries` when the command's outcome came

    void deviceInfoChanged() override {}
    void deviceSummaryReceived() override;
    void deviceConnected(bool queryingDisabled) override;
    void deviceConnectedWithError() override;
    void deviceRemoved() override;
    void brickedDeviceConnected(int portNumber) override;
    void asyncOperationCompleted(int tag, bool success) override;

    // Set while an update holds the microphone: its comings and goings are expected.
    bool updating = false;

private:
    std::unique_ptr<TDeviceManager> fManager;
};

// One microphone's result of a command: what changed, what was already right, or why it failed.
struct TMicResult {
    TMicrophone* mic = nullptr;
    bool failed = false;
    bool skipped = false;
    QStringList changed;
    QStringList unchanged;
    QString failure;
};

class TMicFleet : public QObject, public IUSBSerialDeviceEventListener {
public:
    explicit TMicFleet(int timeoutMs);
    ~TMicFleet() override;

    // Starts watching and waits until every microphone present has answered, failed to open, or
    // stayed silent for the time-out.
    void discover();
    // Only the microphone on this port is opened (set before discover): a command for one port leaves
    // the others to whatever else runs beside it.
    void servePortOnly(int port) { onlyPort = port; }
    // Closes the ports of every microphone but these, which go on being served.
    void letGoOfAllBut(const std::vector<TMicrophone*>& kept);
    const std::vector<std::unique_ptr<TMicrophone>>& microphones() const { return mics; }
    TMicrophone* byPort(int port) const;
    // Every answering microphone with that serial number, by port: two can share one by mistake.
    std::vector<TMicrophone*> bySerial(const QString& serial) const;
    // True when a USB serial port with that number exists, microphone or not.
    bool portExists(int port) const;
    TUSBSerialDeviceMonitor& usbMonitor() { return monitor; }
    TPortSource& portSource() { return *ports; }
    // Microphone identity on that port present on USB now.
    bool isPresent(int port) const;

    // Asked while settings are being sent (the program is to end): the command under way gets its
    // reply, nothing further is sent, and each result says which values were already changed.
    std::function<bool()> stopRequested;

    // Runs events until ready() or ms have passed; the result of ready().
    static bool waitUntil(const std::function<bool()>& ready, int ms);

    // Brings each microphone to the wanted settings, all at once: only what differs is sent, then a
    // fresh summary is read back and compared. dryRun sends nothing.
    std::vector<TMicResult> applySettings(const std::vector<std::pair<TMicrophone*, TPlanSettings>>& work,
                                          bool dryRun);
    // Restores the factory settings of each, all at once, and reads them back.
    std::vector<TMicResult> restoreDefaults(const std::vector<TMicrophone*>& targets);

    // A fresh summary of one microphone; false when none came.
    bool refresh(TMicrophone& mic);

    void usbDeviceAdded(const TUSBSerialDeviceInfo& device) override;
    void usbDeviceRemoved(const TUSBSerialDeviceInfo&) override {}

private:
    void addMicrophone(const TUSBSerialDeviceInfo& device);
    bool settled() const;
    // Sends one setting and waits for its reply; false with the reason.
    bool runSetting(TMicrophone& mic, const std::function<bool()>& start, QString& failure);

    int timeoutMs;
    std::shared_ptr<TPortSource> ports;
    TUSBSerialDeviceMonitor monitor;
    std::vector<std::unique_ptr<TMicrophone>> mics;
    int pendingAdds = 0;
    int onlyPort = -1;
};
