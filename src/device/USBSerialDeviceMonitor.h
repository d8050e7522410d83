#pragma once
// Background thread that watches which USB serial ports the computer has. Every pass lists the ports
// through the active port source, keeps those whose plug-and-play id names a USB vendor and product,
// and tells the listeners registered for that identity when a port comes or goes. Listeners are
// always called on the main thread, with the monitor thread waiting for the call to finish.

#include "USBSerialDeviceInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class TPortSource;
struct TSerialPortEntry;

class IUSBSerialDeviceEventListener {
public:
    virtual ~IUSBSerialDeviceEventListener() = default;
    // The record lives only for the call; clone it to keep it.
    virtual void usbDeviceAdded(const TUSBSerialDeviceInfo& device) = 0;
    virtual void usbDeviceRemoved(const TUSBSerialDeviceInfo& device) = 0;
};

namespace LogTypes {
inline const QString USBDeviceConnected = QStringLiteral("USBDeviceConnected");
inline const QString USBDeviceRemoved = QStringLiteral("USBDeviceRemoved");
} // namespace LogTypes

class TUSBSerialDeviceMonitor : public QThread {
public:
    using TDeviceList = std::vector<std::unique_ptr<TUSBSerialDeviceInfo>>;

    // The process-wide monitor over the active port source; created (not started) on first use.
    static TUSBSerialDeviceMonitor& instance();

    // A monitor of its own over `ports`; the singleton uses the active source. Construct it on the
    // main thread.
    explicit TUSBSerialDeviceMonitor(std::shared_ptr<TPortSource> ports);
    // Ends the thread first (serving hand-overs while it waits) when it still runs.
    ~TUSBSerialDeviceMonitor() override;

    // Starts the thread, once. A finished thread is not restarted.
    void Start();
    // Asks the thread to end after its current pass and waits for it. On the main thread, the calls the
    // monitor hands over keep being served while it waits.
    void terminateAndWait();

    // True while a call handed over by the monitor thread runs on the main thread. The monitor thread
    // waits for it meanwhile, so nothing may wait for the monitor thread or for the user then.
    bool isInHandOver() const { return handOverRunning; }
    // Main thread: runs `work` at once when no hand-over runs, else from the event loop once the
    // hand-over has returned (dropped when `context` is gone by then).
    void afterHandOver(QObject* context, std::function<void()> work);

    // The same listener may be registered for several identities; registering twice notifies twice.
    // A listener must not add or remove monitor listeners from inside a notification.
    void addListener(const QString& vendorId, const QString& productId, IUSBSerialDeviceEventListener* listener);
    // Removes every registration of that listener with equal identity strings.
    void removeListener(const QString& vendorId, const QString& productId, IUSBSerialDeviceEventListener* listener);
    // Removes every registration of that listener. Once this returns the listener is never called again.
    void removeListener(IUSBSerialDeviceEventListener* listener);

    // Known ports of that identity (case-sensitive); 0 while enumeration is stopped.
    int numConnected(const QString& vendorId, const QString& productId) const;
    // Copies of the known ports, in the order they were added; empty while enumeration is stopped.
    TDeviceList presentDevices() const;

    // Forgets the known ports without telling anyone and makes no further passes.
    void stopEnumeration();
    // Resumes passes; the next one reports every port present as added again. Ports still known are
    // kept, so one that leaves before that pass is reported as removed.
    void startEnumeration();

    // Milliseconds between the end of one pass and the start of the next; 200 by default. With change
    // events on, a pass also runs as soon as the port source reports a change, and the interval is the
    // fallback for a source that cannot watch or an event that was missed.
    void setPassInterval(int milliseconds) { passInterval.store(milliseconds); }
    int passIntervalMs() const { return passInterval.load(); }
    // On by default; off (or PADMIST_DEVICE_POLLING=1) the passes come from the interval alone. Takes
    // effect at the next wait.
    void setChangeEvents(bool on);
    bool changeEvents() const { return useChangeEvents.load(); }

    TPortSource& portSource() const { return *ports; }
    // Passes completed since the thread started (those made while enumeration is stopped included); a
    // caller that saw n can wait for n + 1 to know the ports present now have been reported.
    unsigned completedPasses() const { return passes.load(); }
    // Why the port source cannot be reached (it did not open, or its last listing failed); empty while
    // it answers. A source that did not open ends the thread: no pass follows. Any thread.
    QString sourceFailure() const;

    // "^USB\\(VID_[0-9a-zA-Z]+)\&(PID_[0-9a-zA-Z]+)\\": the vendor and product parts of a USB port's
    // plug-and-play id, or false for any other id (a composite interface's "&MI_xx" included).
    static bool parsePnpDeviceId(const QString& pnpDeviceId, QString& vendorId, QString& productId);
    // The number after the first three characters of a device id ("COM7" gives 7); -1 when there is no
    // valid number of 0 or more.
    static int portNumberFromDeviceId(const QString& deviceId);

protected:
    void run() override;

private:
    // Sleeps until the next pass is due: the interval has passed, the port source reported a change or
    // the thread is to end. False when it is to end.
    bool waitForNextPass();
    // Starts or ends the port source's change watch as change events are turned on or off.
    void updateWatch();
    void wakeThread();

    struct TListenerInfo {
        QString vendorId;
        QString productId;
        IUSBSerialDeviceEventListener* objectToNotify;
    };
    enum class TEvent { Added, Removed };

    void enumerateDevices(TDeviceList& list);
    void checkForRemovedDevices(const TDeviceList& fresh);
    void checkForAddedDevices(const TDeviceList& fresh, bool reportKnown);
    void notifyDeviceAdded(const TUSBSerialDeviceInfo& device);
    void notifyDeviceRemoved(const TUSBSerialDeviceInfo& device);
    void notify(const TUSBSerialDeviceInfo& device, TEvent event);
    // Runs `call` on the main thread and waits for it (a removal's hand-over is sendRemoveNotice).
    void handOver(const std::function<void()>& call);
    void sendRemoveNotice(const std::function<void()>& call) { handOver(call); }
    bool isRetired(IUSBSerialDeviceEventListener* listener) const;
    // Takes listenerLock on behalf of the main thread without dead-locking against a hand-over that
    // waits for the main thread while holding it.
    std::unique_lock<std::mutex> lockListenersServingHandOvers();

    std::shared_ptr<TPortSource> ports;
    // Receives the hand-over calls; lives on the main thread.
    std::unique_ptr<QObject> mainThreadContext;

    TDeviceList knownDevices;
    mutable std::mutex knownDevicesLock;

    std::vector<TListenerInfo> listeners;
    std::mutex listenerLock;

    // Listeners being removed while the monitor may be waiting in a hand-over; not called any more.
    std::vector<IUSBSerialDeviceEventListener*> retired;
    mutable std::mutex retiredLock;

    // Main thread only.
    bool handOverRunning = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> deferredWork;

    std::atomic<bool> enumerationStopped{false};
    // Set by startEnumeration: the next pass reports the known ports still present as added too.
    std::atomic<bool> reportKnownAgain{false};
    std::atomic<int> passInterval{200};
    std::atomic<unsigned> passes{0};
    mutable std::mutex failureLock;
    QString fSourceFailure;
    void setSourceFailure(const QString& reason);
    std::atomic<bool> started{false};

    std::atomic<bool> useChangeEvents{true};
    // Monitor thread only: the port source's change descriptor while it is watched.
    int changeFd = -1;
    bool watchRefused = false; // the source cannot watch; not asked again until events are turned on

    std::mutex sleepLock;
    std::condition_variable wake;
    bool stopRequested = false; // under sleepLock
    // Wakes the thread from its wait on the change descriptor (an eventfd); -1 where there is none.
    int wakeFd = -1;
};
