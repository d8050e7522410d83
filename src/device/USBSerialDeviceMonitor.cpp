#include "USBSerialDeviceMonitor.h"

#include "Logger.h"
#include "Pcre.h"
#include "PortSource.h"
#include "TsanAnnotations.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScopeGuard>

#ifdef Q_OS_LINUX
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <exception>
#include <thread>

namespace {

const bool logTypesRegistered = [] {
    TLogger::registerLogType(LogTypes::USBDeviceConnected, QStringLiteral("USB Serial Device Connected"), false);
    TLogger::registerLogType(LogTypes::USBDeviceRemoved, QStringLiteral("USB Serial Device Removed"), false);
    return true;
}();

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool containsDevice(const TUSBSerialDeviceMonitor::TDeviceList& list, const TUSBSerialDeviceInfo& device) {
    return std::any_of(list.begin(), list.end(), [&](const auto& d) { return device.equals(d.get()); });
}

} // namespace

TUSBSerialDeviceMonitor& TUSBSerialDeviceMonitor::instance() {
    static std::mutex instanceLock;
    // Never freed: the thread may still run while the process ends, and nothing may wait for it then.
    static TUSBSerialDeviceMonitor* monitor = nullptr;
    std::lock_guard guard(instanceLock);
    if (!monitor)
        monitor = new TUSBSerialDeviceMonitor(activePortSource());
    return *monitor;
}

TUSBSerialDeviceMonitor::TUSBSerialDeviceMonitor(std::shared_ptr<TPortSource> source)
    : ports(std::move(source)), mainThreadContext(std::make_unique<QObject>()),
      useChangeEvents(!devicePollingSelected()) {
    (void)logTypesRegistered;
#ifdef Q_OS_LINUX
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
#endif
    setObjectName(QStringLiteral("USB Monitor")); // becomes the thread's name for debuggers
    if (const QCoreApplication* app = QCoreApplication::instance())
        mainThreadContext->moveToThread(app->thread());
}

TUSBSerialDeviceMonitor::~TUSBSerialDeviceMonitor() {
    terminateAndWait();
#ifdef Q_OS_LINUX
    if (wakeFd >= 0)
        ::close(wakeFd);
#endif
}

void TUSBSerialDeviceMonitor::setChangeEvents(bool on) {
    if (useChangeEvents.exchange(on) != on)
        wakeThread();
}

void TUSBSerialDeviceMonitor::wakeThread() {
#ifdef Q_OS_LINUX
    if (wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }
#endif
}

void TUSBSerialDeviceMonitor::Start() {
    if (!started.exchange(true))
        start();
}

void TUSBSerialDeviceMonitor::terminateAndWait() {
    {
        std::lock_guard guard(sleepLock);
        stopRequested = true;
    }
    wake.notify_all();
    wakeThread();
    if (!isRunning()) {
        tsanAcquire(this); // a thread that has ended already: its last writes (the watch closed) come first
        return;
    }
    if (onMainThread()) {
        // The thread may be waiting for the main thread to run a notification; keep serving those.
        while (!wait(QDeadlineTimer(5)))
            QCoreApplication::sendPostedEvents(mainThreadContext.get(), QEvent::MetaCall);
    } else {
        wait();
    }
    tsanAcquire(this); // the end of run(), which QThread::wait() waits for
}

bool TUSBSerialDeviceMonitor::parsePnpDeviceId(const QString& pnpDeviceId, QString& vendorId, QString& productId) {
    static const TPcrePattern pattern(QStringLiteral("^USB\\\\(VID_[0-9a-zA-Z]+)\\&(PID_[0-9a-zA-Z]+)\\\\"),
                                      TPcrePattern::NoOptions);
    const auto match = pattern.match(pnpDeviceId);
    if (!match || match->groupCount() < 2)
        return false;
    vendorId = match->captured(1);
    productId = match->captured(2);
    return true;
}

int TUSBSerialDeviceMonitor::portNumberFromDeviceId(const QString& deviceId) {
    const QString digits = deviceId.mid(3);
    if (digits.isEmpty())
        return -1;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok ? number : -1;
}

void TUSBSerialDeviceMonitor::run() {
    const auto ended = qScopeGuard([this] { tsanRelease(this); });
    QString reason;
    if (!ports->open(reason)) {
        setSourceFailure(reason);
        TLogger::error(QStringLiteral("TUSBSerialDeviceMonitor: ") + reason);
        TLogger::error(QStringLiteral("Could not initialise WMI for USB monitoring."));
        return;
    }
#ifdef Q_OS_LINUX
    // A wake-up from before the start (a mode set then) would only cost an early second pass.
    if (wakeFd >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeFd, &count, sizeof count);
    }
#endif
    TDeviceList fresh;
    for (;;) {
        {
            std::lock_guard guard(sleepLock);
            if (stopRequested)
                break;
        }
        // Before the pass, so a change while it lists is seen by the wait after it.
        updateWatch();
        fresh.clear();
        if (!enumerationStopped.load()) {
            // Taken before the listing: a restart during the pass is served by the next one as well.
            const bool reportKnown = reportKnownAgain.exchange(false);
            enumerateDevices(fresh);
            checkForRemovedDevices(fresh);
            checkForAddedDevices(fresh, reportKnown);
        }
        passes.fetch_add(1);
        if (!waitForNextPass())
            break;
    }
    if (changeFd >= 0)
        ports->stopWatching();
    changeFd = -1;
}

void TUSBSerialDeviceMonitor::updateWatch() {
    if (wakeFd < 0)
        return; // nothing to wait on both at once: the timer alone
    const bool events = useChangeEvents.load();
    if (events && changeFd < 0 && !watchRefused) {
        changeFd = ports->watchChanges();
        watchRefused = changeFd < 0;
    } else if (!events) {
        if (changeFd >= 0)
            ports->stopWatching();
        changeFd = -1;
        watchRefused = false;
    }
}

bool TUSBSerialDeviceMonitor::waitForNextPass() {
#ifdef Q_OS_LINUX
    if (wakeFd >= 0) {
        const auto stopping = [this] {
            std::lock_guard guard(sleepLock);
            return stopRequested;
        };
        const QDeadlineTimer deadline(passInterval.load());
        for (;;) {
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {changeFd, POLLIN, 0}};
            const int ready = ::poll(fds, changeFd >= 0 ? 2 : 1, static_cast<int>(deadline.remainingTime()));
            if (stopping())
                return false;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return true; // the interval is over (or poll failed: fall back to passing now)
            if (fds[0].revents) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(wakeFd, &count, sizeof count);
                return true;
            }
            if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                // Events were lost (a full netlink buffer) or the watch broke: pass, and watch afresh.
                ports->stopWatching();
                changeFd = -1;
                return true;
            }
            // Events about other ttys or files keep the wait going.
            if (ports->takeChanges())
                return true;
        }
    }
#endif
    std::unique_lock guard(sleepLock);
    wake.wait_for(guard, std::chrono::milliseconds(passInterval.load()), [this] { return stopRequested; });
    return !stopRequested;
}

QString TUSBSerialDeviceMonitor::sourceFailure() const {
    std::lock_guard guard(failureLock);
    return fSourceFailure;
}

void TUSBSerialDeviceMonitor::setSourceFailure(const QString& reason) {
    std::lock_guard guard(failureLock);
    fSourceFailure = reason;
}

void TUSBSerialDeviceMonitor::enumerateDevices(TDeviceList& list) {
    try {
        const std::vector<TSerialPortEntry> listed = ports->listPorts();
        setSourceFailure({});
        for (const TSerialPortEntry& port : listed) {
            QString vendorId, productId;
            if (port.pnpDeviceId.isEmpty() || !parsePnpDeviceId(port.pnpDeviceId, vendorId, productId))
                continue;
            const int number = portNumberFromDeviceId(port.deviceId);
            if (number < 0)
                continue;
            list.push_back(std::make_unique<TUSBSerialDeviceInfo>(vendorId, productId, port.name, number));
        }
    } catch (const std::exception& e) {
        TLogger::error(QStringLiteral("Exception in enumerateDevices: "), e);
        setSourceFailure(QString::fromLocal8Bit(e.what()));
        list.clear();
    }
}

void TUSBSerialDeviceMonitor::checkForRemovedDevices(const TDeviceList& fresh) {
    TDeviceList removed;
    {
        std::lock_guard guard(knownDevicesLock);
        for (auto i = static_cast<std::ptrdiff_t>(knownDevices.size()) - 1; i >= 0; --i) {
            auto& known = knownDevices[static_cast<size_t>(i)];
            if (containsDevice(fresh, *known))
                continue;
            TLogger::debug(LogTypes::USBDeviceRemoved, QStringLiteral("USB. Device Removed: ") + known->description());
            removed.push_back(std::move(known));
            knownDevices.erase(knownDevices.begin() + i);
        }
    }
    for (const auto& device : removed)
        notifyDeviceRemoved(*device);
}

void TUSBSerialDeviceMonitor::checkForAddedDevices(const TDeviceList& fresh, bool reportKnown) {
    // The notifications get copies of their own: the known list may be emptied by the main thread
    // while they run.
    TDeviceList added;
    for (auto i = static_cast<std::ptrdiff_t>(fresh.size()) - 1; i >= 0; --i) {
        const auto& device = *fresh[static_cast<size_t>(i)];
        std::lock_guard guard(knownDevicesLock);
        // A pass that overlaps stopEnumeration must not refill the list it has just emptied.
        if (enumerationStopped.load())
            continue;
        const bool known = containsDevice(knownDevices, device);
        if (known && !reportKnown)
            continue;
        TLogger::debug(LogTypes::USBDeviceConnected, QStringLiteral("USB. Device Added: ") + device.description());
        if (!known)
            knownDevices.push_back(device.clone());
        added.push_back(device.clone());
    }
    for (const auto& device : added)
        notifyDeviceAdded(*device);
}

void TUSBSerialDeviceMonitor::notifyDeviceAdded(const TUSBSerialDeviceInfo& device) { notify(device, TEvent::Added); }

void TUSBSerialDeviceMonitor::notifyDeviceRemoved(const TUSBSerialDeviceInfo& device) {
    notify(device, TEvent::Removed);
}

void TUSBSerialDeviceMonitor::notify(const TUSBSerialDeviceInfo& device, TEvent event) {
    std::lock_guard guard(listenerLock);
    const auto copy = device.clone();
    for (const TListenerInfo& registration : listeners) {
        if (registration.vendorId != copy->vendorId() || registration.productId != copy->productId())
            continue;
        IUSBSerialDeviceEventListener* listener = registration.objectToNotify;
        const auto call = [&] {
            if (isRetired(listener))
                return;
            // Nothing may escape into the event loop or the monitor thread.
            try {
                if (event == TEvent::Added)
                    listener->usbDeviceAdded(*copy);
                else
                    listener->usbDeviceRemoved(*copy);
            } catch (const std::exception& e) {
                TLogger::error(event == TEvent::Added ? QStringLiteral("Exception in notifyDeviceAdded: ")
                                                      : QStringLiteral("Exception in notifyDeviceRemoved: "),
                               e);
            }
        };
        if (onMainThread())
            call();
        else if (event == TEvent::Removed)
            sendRemoveNotice(call);
        else
            handOver(call);
    }
}

namespace {
// ThreadSanitizer's view of the blocking hand-over (TsanAnnotations.h). The call object is moved into
// Qt's slot object on the monitor thread; its last member releases once the others are in place, and
// the main thread acquires before it reads any of them. The main thread releases when it is done, and
// the monitor thread, which frees the slot object, acquires as the object is destroyed.
char handOverTag;
struct THandOverMark {
    THandOverMark() { tsanRelease(&handOverTag); }
    THandOverMark(const THandOverMark&) { tsanRelease(&handOverTag); }
    THandOverMark(THandOverMark&&) noexcept { tsanRelease(&handOverTag); }
    THandOverMark& operator=(const THandOverMark&) = delete;
    ~THandOverMark() { tsanAcquire(&handOverTag); }
};
} // namespace

void TUSBSerialDeviceMonitor::handOver(const std::function<void()>& call) {
    struct TCall {
        TUSBSerialDeviceMonitor* monitor;
        const std::function<void()>* call;
        THandOverMark mark; // last
        void operator()() const {
            tsanAcquire(&handOverTag);
            monitor->handOverRunning = true;
            {
                const auto done = qScopeGuard([this] { monitor->handOverRunning = false; });
                (*call)();
            }
            // Queued behind this call: they run once the monitor thread has been released.
            for (auto& [context, work] : std::exchange(monitor->deferredWork, {})) {
                if (context)
                    QMetaObject::invokeMethod(context.data(), std::move(work), Qt::QueuedConnection);
            }
            tsanRelease(&handOverTag);
        }
    };
    QMetaObject::invokeMethod(mainThreadContext.get(), TCall{this, &call, {}}, Qt::BlockingQueuedConnection);
}

void TUSBSerialDeviceMonitor::afterHandOver(QObject* context, std::function<void()> work) {
    if (handOverRunning)
        deferredWork.emplace_back(context, std::move(work));
    else
        work();
}

bool TUSBSerialDeviceMonitor::isRetired(IUSBSerialDeviceEventListener* listener) const {
    std::lock_guard guard(retiredLock);
    return std::find(retired.begin(), retired.end(), listener) != retired.end();
}

std::unique_lock<std::mutex> TUSBSerialDeviceMonitor::lockListenersServingHandOvers() {
    std::unique_lock lock(listenerLock, std::try_to_lock);
    if (lock.owns_lock())
        return lock;
    if (!onMainThread()) {
        lock.lock();
        return lock;
    }
    // The monitor may hold the lock while it waits for us to run a notification.
    while (!lock.try_lock()) {
        QCoreApplication::sendPostedEvents(mainThreadContext.get(), QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return lock;
}

void TUSBSerialDeviceMonitor::addListener(const QString& vendorId, const QString& productId,
                                          IUSBSerialDeviceEventListener* listener) {
    auto lock = lockListenersServingHandOvers();
    listeners.push_back({vendorId, productId, listener});
}

void TUSBSerialDeviceMonitor::removeListener(const QString& vendorId, const QString& productId,
                                             IUSBSerialDeviceEventListener* listener) {
    auto lock = lockListenersServingHandOvers();
    std::erase_if(listeners, [&](const TListenerInfo& r) {
        return r.objectToNotify == listener && r.vendorId == vendorId && r.productId == productId;
    });
}

void TUSBSerialDeviceMonitor::removeListener(IUSBSerialDeviceEventListener* listener) {
    {
        std::lock_guard guard(retiredLock);
        retired.push_back(listener);
    }
    {
        auto lock = lockListenersServingHandOvers();
        std::erase_if(listeners, [&](const TListenerInfo& r) { return r.objectToNotify == listener; });
    }
    std::lock_guard guard(retiredLock);
    retired.erase(std::find(retired.begin(), retired.end(), listener));
}

int TUSBSerialDeviceMonitor::numConnected(const QString& vendorId, const QString& productId) const {
    std::lock_guard guard(knownDevicesLock);
    return static_cast<int>(std::count_if(knownDevices.begin(), knownDevices.end(), [&](const auto& d) {
        return d->vendorId() == vendorId && d->productId() == productId;
    }));
}

TUSBSerialDeviceMonitor::TDeviceList TUSBSerialDeviceMonitor::presentDevices() const {
    std::lock_guard guard(knownDevicesLock);
    TDeviceList copies;
    copies.reserve(knownDevices.size());
    for (const auto& device : knownDevices)
        copies.push_back(device->clone());
    return copies;
}

void TUSBSerialDeviceMonitor::stopEnumeration() {
    std::lock_guard guard(knownDevicesLock);
    knownDevices.clear();
    enumerationStopped.store(true);
}

void TUSBSerialDeviceMonitor::startEnumeration() {
    std::lock_guard guard(knownDevicesLock);
    // The known ports stay: forgetting them would also forget to report the removal of one that leaves
    // before the next pass, while a listener may already serve it from an earlier report.
    reportKnownAgain.store(true);
    enumerationStopped.store(false);
}
