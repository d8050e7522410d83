#include "DeviceMgr.h"

#include "DeviceText.h"
#include "Logger.h"
#include "PortHolders.h"
#include "PortSource.h"

#include <algorithm>
#include <cerrno>
#include <exception>

namespace {

const bool logTypeRegistered = [] {
    TLogger::registerLogType(LogTypes::DeviceManagerLogType, QStringLiteral("USB Device Manager"), true);
    return true;
}();

// Starting a running timer leaves its period alone, so a poll is counted from its first start.
void startTimer(QTimer& timer) {
    if (!timer.isActive())
        timer.start();
}

// Calls fn on every listener of a snapshot of `list`, skipping those removed meanwhile (a listener may
// remove itself, or another, from inside the notification; every remaining one is called once).
template <typename T, typename Fn>
void forEachListener(const std::vector<T*>& list, Fn fn) {
    const std::vector<T*> snapshot = list;
    for (T* listener : snapshot) {
        if (std::find(list.begin(), list.end(), listener) != list.end())
            fn(listener);
    }
}

template <typename T>
void removeAll(std::vector<T*>& list, T* listener) {
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

QString exceptionText(const std::exception_ptr& ex) {
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace

TDeviceManager& TDeviceManager::instance() {
    static std::mutex instanceLock;
    // Lives until the process ends; Stop ends its work.
    static TDeviceManager* manager = nullptr;
    std::lock_guard guard(instanceLock);
    if (!manager)
        manager = new TDeviceManager(TUSBSerialDeviceMonitor::instance());
    return *manager;
}

TDeviceManager::TDeviceManager(TUSBSerialDeviceMonitor& usbMonitor, std::shared_ptr<TPortSource> ports)
    : monitor(usbMonitor) {
    (void)logTypeRegistered;
    commsModule = std::make_unique<TCommsModule>(this, ports ? std::move(ports) : activePortSource());
    responseTimer.setInterval(10000);
    pollTimer.setInterval(60000);
    commandTimer.setInterval(10000);
    commandTimer.setSingleShot(true);
    lineEndTimer.setInterval(100);
    lineEndTimer.setSingleShot(true);
    // Not the coarse default, which may end the gap 5 % early.
    lineEndTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&responseTimer, &QTimer::timeout, [this] { responseTimerTimer(); });
    QObject::connect(&pollTimer, &QTimer::timeout, [this] { pollTimerTimer(); });
    QObject::connect(&commandTimer, &QTimer::timeout, [this] { commandTimerTimer(); });
    QObject::connect(&lineEndTimer, &QTimer::timeout, [this] { lineEndTimerTimer(); });
    openRetryTimer.setInterval(250);
    QObject::connect(&openRetryTimer, &QTimer::timeout, [this] { openRetryTimerTimer(); });
    setCurrentDevice(nullptr);
    for (const auto& [vendorId, productId] : microphoneIdentities)
        monitor.addListener(QString::fromLatin1(vendorId), QString::fromLatin1(productId), this);
}

void TDeviceManager::debugLine(const QString& text) const {
    TLogger::debug(LogTypes::DeviceManagerLogType, logPrefix.isEmpty() ? text : logPrefix + text);
}

void TDeviceManager::logResponse() {
    if (responseLogClock.isValid() && responseLogClock.elapsed() < responseLogInterval) {
        ++responsesNotLogged;
        return;
    }
    debugLine(responsesNotLogged == 0
                  ? QStringLiteral("Device Manager: Process response.")
                  : QStringLiteral("Device Manager: Process response. %1 more since the last such line.")
                        .arg(responsesNotLogged));
    responsesNotLogged = 0;
    responseLogClock.start();
}

void TDeviceManager::setLogLabel(const QString& label) {
    logPrefix = label.isEmpty() ? QString() : label + QStringLiteral(": ");
    if (commsModule)
        commsModule->setLogLabel(label);
}

TDeviceManager::~TDeviceManager() {
    if (!stopped)
        Stop();
    monitor.removeListener(this);
}

void TDeviceManager::Start() { monitor.Start(); }

// ---- current device and values ----

void TDeviceManager::setCurrentDevice(const TUSBSerialDeviceInfo* device) {
    {
        std::lock_guard guard(valuesLock);
        fCurrentDevice = device ? device->clone() : nullptr;
        fFirmwareVersion.clear();
        deviceConnected.store(device != nullptr);
    }
    fName.clear();
    fSerialNumber.clear();
    fTalkRange = 3;
    fChannel1 = 0;
    fChannel2 = 1;
    responseBuffer.clear();
    previousByte = 0;
    lineEndTimer.stop();
    ++deviceGeneration;
}

bool TDeviceManager::isCurrentDevice(const TUSBSerialDeviceInfo& device) const {
    return device.equals(fCurrentDevice.get());
}

int TDeviceManager::numConnectedMics() const {
    int count = 0;
    for (const auto& [vendorId, productId] : microphoneIdentities)
        count += monitor.numConnected(QString::fromLatin1(vendorId), QString::fromLatin1(productId));
    return count;
}

void TDeviceManager::setName(const QString& value) {
    fName = value;
    notifyListenersDeviceInfoChanged();
}

void TDeviceManager::setSerialNumber(const QString& value) {
    fSerialNumber = value;
    notifyListenersDeviceInfoChanged();
}

QString TDeviceManager::firmwareVersion() const {
    std::lock_guard guard(valuesLock);
    return fFirmwareVersion;
}

void TDeviceManager::setFirmwareVersion(const QString& value) {
    {
        std::lock_guard guard(valuesLock);
        fFirmwareVersion = value;
    }
    notifyListenersDeviceInfoChanged();
}

void TDeviceManager::setBattery(int value) {
    fBattery = value;
    notifyListenersDeviceInfoChanged();
}

// ---- listeners ----

void TDeviceManager::addListener(IDeviceManagerListener* listener) {
    std::lock_guard guard(managerLock);
    deviceListeners.push_back(listener);
}

void TDeviceManager::addConnectionListener(IDeviceManagerConnectionListener* listener) {
    std::lock_guard guard(managerLock);
    connectionListeners.push_back(listener);
}

void TDeviceManager::addBrickedListener(IDeviceBrickedDeviceConnectedListener* listener) {
    std::lock_guard guard(managerLock);
    brickedListeners.push_back(listener);
}

void TDeviceManager::removeListener(IDeviceManagerListener* listener) {
    std::lock_guard guard(managerLock);
    removeAll(deviceListeners, listener);
}

void TDeviceManager::removeConnectionListener(IDeviceManagerConnectionListener* listener) {
    std::lock_guard guard(managerLock);
    removeAll(connectionListeners, listener);
}

void TDeviceManager::removeBrickedListener(IDeviceBrickedDeviceConnectedListener* listener) {
    std::lock_guard guard(managerLock);
    removeAll(brickedListeners, listener);
}

// Exceptions of these two reach the caller.
void TDeviceManager::notifyListenersDeviceInfoChanged() {
    std::lock_guard guard(managerLock);
    forEachListener(deviceListeners, [](IDeviceManagerListener* l) { l->deviceInfoChanged(); });
}

void TDeviceManager::notifyListenersDeviceSummaryReceived() {
    std::lock_guard guard(managerLock);
    forEachListener(deviceListeners, [](IDeviceManagerListener* l) { l->deviceSummaryReceived(); });
}

// These catch what a listener raises, log it and skip the listeners after it.
void TDeviceManager::notifyListenersDeviceConnected() {
    std::lock_guard guard(managerLock);
    try {
        const bool queryingDisabled = suspended;
        forEachListener(connectionListeners,
                        [queryingDisabled](IDeviceManagerConnectionListener* l) { l->deviceConnected(queryingDisabled); });
    } catch (...) {
        TLogger::error(QStringLiteral("Exception notifyListenersDeviceConnected: ") + exceptionText(std::current_exception()));
    }
}

void TDeviceManager::notifyListenersDeviceConnectedWithError() {
    std::lock_guard guard(managerLock);
    try {
        forEachListener(connectionListeners, [](IDeviceManagerConnectionListener* l) { l->deviceConnectedWithError(); });
    } catch (...) {
        TLogger::error(QStringLiteral("Exception notifyListenersDeviceConnectedWithError: ") +
                       exceptionText(std::current_exception()));
    }
}

void TDeviceManager::notifyListenersDeviceRemoved() {
    std::lock_guard guard(managerLock);
    try {
        forEachListener(connectionListeners, [](IDeviceManagerConnectionListener* l) { l->deviceRemoved(); });
    } catch (...) {
        TLogger::error(QStringLiteral("Exception notifyListenersDeviceRemoved: ") + exceptionText(std::current_exception()));
    }
}

void TDeviceManager::notifyListenersBrickedDeviceConnected(int portNumber) {
    std::lock_guard guard(managerLock);
    try {
        forEachListener(brickedListeners,
                        [portNumber](IDeviceBrickedDeviceConnectedListener* l) { l->brickedDeviceConnected(portNumber); });
    } catch (...) {
        TLogger::error(QStringLiteral("Exception notifyListenersBrickedDeviceConnected: ") +
                       exceptionText(std::current_exception()));
    }
}

// ---- monitor notifications ----

void TDeviceManager::usbDeviceAdded(const TUSBSerialDeviceInfo& device) {
    if (servedPort >= 0 && device.portNumber() != servedPort)
        return;
    debugLine(QStringLiteral("Device Manager: Device Available."));
    if (stopped)
        return;
    if (servedPort >= 0) {
        // Kept to one port: the others are other managers' business, and the one served is reported
        // afresh whenever any manager over the monitor resumes.
        if (suspended) {
            notifyListenersDeviceConnected();
            return;
        }
        if (fCurrentDevice && isCurrentDevice(device))
            return;
        setCurrentDevice(&device);
        connectCurrentDevice();
        return;
    }
    severalMicsPresent = numConnectedMics() > 1;
    if (suspended) {
        notifyListenersDeviceConnected();
        return;
    }
    if (fCurrentDevice && isCurrentDevice(device)) {
        // Reported again after a restart of the monitor's passes: served already, unless its port is
        // closed (lost, or never opened), which is tried afresh.
        if (!commsModule->isConnected() && !openRetryTimer.isActive())
            connectCurrentDevice();
        return;
    }
    if (fCurrentDevice) {
        notifyListenersDeviceConnectedWithError();
        return;
    }
    setCurrentDevice(&device);
    connectCurrentDevice();
}

void TDeviceManager::usbDeviceRemoved(const TUSBSerialDeviceInfo& device) {
    if (servedPort >= 0 && device.portNumber() != servedPort)
        return;
    debugLine(QStringLiteral("Device Manager: Device Removed."));
    if (stopped)
        return;
    const bool wasSeveral = servedPort < 0 && severalMicsPresent;
    severalMicsPresent = servedPort < 0 && numConnectedMics() > 1;
    const bool servedOneGone = !suspended && isCurrentDevice(device);
    if (servedOneGone) {
        if (openRetryTimer.isActive())
            debugLine(
                QStringLiteral("Device Manager: Removed while its port was being tried; no more attempts."));
        cancelOpenRetries();
        lastOpenFailure = {};
        responseTimer.stop();
        pollTimer.stop();
        commsModule->disconnectFromDevice();
        setCurrentDevice(nullptr);
        // Its reply can no longer come; otherwise every later setting command would be refused.
        abandonPendingCommand();
    }
    notifyListenersDeviceRemoved();
    // Several were asked to be reduced to one; the one left needs no replug. When the served one goes in
    // the same pass as another, its removal may be told last, after the count has already dropped to
    // one: that removal leaves one too. (A listener may have suspended or stopped the manager meanwhile.)
    if (servedPort < 0 && (wasSeveral || servedOneGone) && !severalMicsPresent && !suspended && !stopped)
        serveRemainingMicrophone();
}

// ---- opening the port ----

namespace {

bool isTransientOpenError(int error) {
    return error == EACCES || error == EBUSY || error == EAGAIN;
}

QString openErrorName(int error) {
    switch (error) {
    case EACCES:
        return QStringLiteral("no access");
    case EBUSY:
    case EAGAIN:
        return QStringLiteral("in use");
    default:
        return QStringLiteral("error ") + QString::number(error);
    }
}

} // namespace

bool TDeviceManager::isMicrophone(const TUSBSerialDeviceInfo& device) {
    return std::any_of(microphoneIdentities.begin(), microphoneIdentities.end(), [&](const auto& identity) {
        return device.vendorId() == QLatin1String(identity.first) &&
               device.productId() == QLatin1String(identity.second);
    });
}

TDeviceManager::TOpenFailure TDeviceManager::openFailure() const {
    return fCurrentDevice ? lastOpenFailure : TOpenFailure{};
}

void TDeviceManager::connectCurrentDevice() {
    cancelOpenRetries();
    lastOpenFailure = {};
    openAttempts = 1;
    openRetryClock.start();
    debugLine(QStringLiteral("Device Manager: Connecting..."));
    if (commsModule->connectToDevice(fCurrentDevice->portNumber())) {
        deviceOpened();
        return;
    }
    const int error = commsModule->lastOpenError();
    if (isTransientOpenError(error) && openRetryPeriod > 0) {
        debugLine(QStringLiteral("Device Manager: Port not ready (") + openErrorName(error) +
                  QStringLiteral("); trying again every ") + QString::number(openRetryTimer.interval()) +
                  QStringLiteral(" ms for up to ") + QString::number(openRetryPeriod) +
                  QStringLiteral(" ms."));
        openRetryTimer.start();
        return;
    }
    deviceNotOpened();
}

void TDeviceManager::openRetryTimerTimer() {
    // Suspend and Stop drop the device without knowing of the retries; they end here.
    if (stopped || suspended || !fCurrentDevice || !commsModule || commsModule->isConnected()) {
        openRetryTimer.stop();
        return;
    }
    ++openAttempts;
    if (commsModule->connectToDevice(fCurrentDevice->portNumber(), false)) {
        openRetryTimer.stop();
        debugLine(QStringLiteral("Device Manager: Port opened at attempt ") + QString::number(openAttempts) +
                  QStringLiteral(", after ") + QString::number(openRetryClock.elapsed()) +
                  QStringLiteral(" ms."));
        deviceOpened();
        return;
    }
    const int error = commsModule->lastOpenError();
    // A node that went away while it was being tried is a microphone being unplugged: the monitor's next
    // pass reports the removal, which ends the retries without an error page in between.
    const bool gone = error == ENOENT || error == ENODEV || error == ENXIO;
    if ((isTransientOpenError(error) || gone) && openRetryClock.elapsed() < openRetryPeriod)
        return;
    openRetryTimer.stop();
    debugLine(QStringLiteral("Device Manager: Port still not open after ") + QString::number(openAttempts) +
              QStringLiteral(" attempts in ") + QString::number(openRetryClock.elapsed()) +
              QStringLiteral(" ms: ") + commsModule->lastOpenErrorText());
    deviceNotOpened();
}

void TDeviceManager::deviceOpened() {
    debugLine(QStringLiteral("Device Manager: Connected OK."));
    startSummaryTimeout();
    startTimer(pollTimer);
    requestSummary();
    notifyListenersDeviceConnected();
}

void TDeviceManager::deviceNotOpened() {
    const int error = commsModule->lastOpenError();
    TOpenFailure failure;
    failure.devicePath = commsModule->lastOpenPath();
    failure.reason = commsModule->lastOpenErrorText();
    if (error == EACCES) {
        failure.cause = TOpenFailureCause::NoAccess;
    } else if (error == EBUSY || error == EAGAIN) {
        failure.cause = TOpenFailureCause::Busy;
        failure.holders = commsModule->lastOpenHolder();
        failure.updating = commsModule->lastOpenHolderUpdating();
        if (failure.holders.isEmpty())
            failure.holders = describePortHolders(findPortHolders(failure.devicePath));
        if (!failure.holders.isEmpty())
            debugLine(QStringLiteral("Device Manager: Port held by ") + failure.holders);
    } else {
        failure.cause = TOpenFailureCause::Other;
    }
    lastOpenFailure = failure;
    notifyListenersDeviceConnectedWithError();
}

void TDeviceManager::cancelOpenRetries() {
    openRetryTimer.stop();
}

void TDeviceManager::serveRemainingMicrophone() {
    std::unique_ptr<TUSBSerialDeviceInfo> remaining;
    for (auto& device : monitor.presentDevices()) {
        if (!isMicrophone(*device))
            continue;
        if (remaining)
            return; // still several
        remaining = std::move(device);
    }
    if (!remaining)
        return;
    debugLine(QStringLiteral("Device Manager: One microphone left: ") + remaining->description());
    if (!fCurrentDevice) {
        setCurrentDevice(remaining.get());
        connectCurrentDevice();
        return;
    }
    if (!isCurrentDevice(*remaining))
        return; // the served one is gone too: its removal, still to come, serves this one
    if (commsModule->isConnected()) {
        // Served all along: a fresh summary brings the listeners back to it. A setting command's reply
        // does the same.
        if (fAwaitedOperation >= 0)
            return;
        requestSummary();
        notifyListenersDeviceConnected();
    } else if (!openRetryTimer.isActive()) {
        connectCurrentDevice();
    }
}

// ---- timers ----

void TDeviceManager::pollTimerTimer() {
    // A summary query now would change the link's tag and lose a setting reply still being gathered.
    if (fCurrentDevice && !suspended && fAwaitedOperation < 0) {
        debugLine(QStringLiteral("Device Manager: Polling."));
        requestSummary();
    }
}

void TDeviceManager::responseTimerTimer() {
    responseTimer.stop();
    if (suspended || stopped)
        return;
    // Whatever came instead of the summary (noise, a garbled line) must not be searched again with the
    // next reply, and the microphone is asked again later, so one that recovers is shown again.
    dropGathered();
    debugLine(QStringLiteral("No comms response received within timeout period."));
    const unsigned generation = deviceGeneration;
    notifyListenersDeviceConnectedWithError();
    if (generation == deviceGeneration && fCurrentDevice && !suspended && !stopped && fAwaitedOperation < 0)
        startTimer(pollTimer);
}

void TDeviceManager::commandTimerTimer() {
    if (fAwaitedOperation < 0)
        return;
    debugLine(QStringLiteral("Device Manager: No reply to the setting command within timeout period."));
    dropGathered();
    if (commsModule)
        commsModule->resetTag();
    commandTimedOut = true;
    abandonPendingCommand();
    if (fCurrentDevice && !suspended && !stopped)
        startTimer(pollTimer);
}

void TDeviceManager::lineEndTimerTimer() {
    if (suspended || stopped || responseBuffer.isEmpty() || !commsModule)
        return;
    // The link reads the port only at its polls: bytes sent well within the gap may still wait there.
    // They belong to the line; only when there are none has it gone quiet.
    const qint64 received = commsModule->receivedBytes();
    commsModule->readNow();
    if (suspended || stopped || !commsModule || commsModule->receivedBytes() != received)
        return;
    // The quiet gap ends the line, as a line break would: a reply in it is taken (a microphone that
    // leaves its last line open), anything else is dropped, so that the next byte starts a new line
    // instead of gluing the next reply behind noise or the tail of an old one.
    if (!handleGatheredReply(commsModule->tag(), true) && !suspended && !stopped)
        dropGathered();
}

void TDeviceManager::startSummaryTimeout() {
    // A running time-out goes on: the cap counts from the first query that is still unanswered.
    if (responseTimer.isActive())
        return;
    summaryClock.start();
    responseTimer.start();
}

void TDeviceManager::renewReplyTimeouts() {
    // Renewed only while a whole time-out still fits under the cap, so the wait never passes it.
    const auto renew = [this](QTimer& timer, const QElapsedTimer& since) {
        if (timer.isActive() && since.isValid() &&
            since.elapsed() + timer.interval() <= replyTimeoutCapFor(timer.interval()))
            timer.start();
    };
    renew(responseTimer, summaryClock);
    if (fAwaitedOperation >= 0)
        renew(commandTimer, commandClock);
}

void TDeviceManager::dropGathered() {
    lineEndTimer.stop();
    if (responseBuffer.isEmpty())
        return;
    debugLine(QStringLiteral("Device Manager: Dropped ") + QString::number(responseBuffer.size()) +
              QStringLiteral(" bytes of unrecognised reply."));
    responseBuffer.clear();
}

// ---- suspend, resume, stop ----

void TDeviceManager::Suspend() {
    debugLine(QStringLiteral("Device Manager: Suspend."));
    if (suspended || stopped)
        return;
    std::lock_guard guard(managerLock);
    suspended = true;
    responseTimer.stop();
    pollTimer.stop();
    commandTimer.stop();
    commsModule->setResponseHandler(nullptr);
    commsModule->disconnectFromDevice();
    setCurrentDevice(nullptr);
    commandPending = false;
    fAwaitedOperation = -1;
    asyncListener = nullptr;
}

void TDeviceManager::Resume() {
    debugLine(QStringLiteral("Device Manager: Resume."));
    if (!suspended || stopped)
        return;
    commsModule->setResponseHandler(this);
    suspended = false;
    notifyListenersDeviceRemoved();
    monitor.startEnumeration();
}

void TDeviceManager::Stop() {
    if (stopped)
        return;
    responseBuffer.clear();
    // Nothing may reach the link once it is freed.
    responseTimer.stop();
    pollTimer.stop();
    commandTimer.stop();
    lineEndTimer.stop();
    commsModule->setResponseHandler(nullptr);
    commsModule->disconnectFromDevice();
    // From here on a hand-over served while we wait for the monitor only logs: nothing reconnects.
    stopped = true;
    {
        std::lock_guard guard(managerLock);
        deviceListeners.clear();
        connectionListeners.clear();
        brickedListeners.clear();
    }
    asyncListener = nullptr;
    commandPending = false;
    fAwaitedOperation = -1;
    // Asked from inside a hand-over, the monitor thread waits for the very call we are in: it is waited
    // for, and the link freed, once that call has returned.
    monitor.afterHandOver(&responseTimer, [this] {
        monitor.terminateAndWait();
        // A listener of a reply may stop us (a close while its message box is open): the link's read
        // that delivered the reply is still on the stack then. The closed link is kept until the manager
        // goes (a deferred delete could run in that message box's own loop, under the read).
        if (commsModule && commsModule->isDelivering())
            retiredLink = std::move(commsModule);
        else
            commsModule.reset();
    });
}

// ---- commands ----

bool TDeviceManager::SetDeviceNameAsync(const QString& newName, IDeviceManagerDeviceAsyncOperationListener* toNotify) {
    return CommsCommandAsync(renameCommand(newName), tagSetName, toNotify);
}

bool TDeviceManager::SetTalkRangeAsync(int level, IDeviceManagerDeviceAsyncOperationListener* toNotify) {
    return CommsCommandAsync(coverageCommand(level), tagSetTalkRange, toNotify);
}

bool TDeviceManager::SetChannelsAsync(int channel1, int channel2, IDeviceManagerDeviceAsyncOperationListener* toNotify) {
    return CommsCommandAsync(channelsCommand(channel1, channel2), tagSetChannels, toNotify);
}

bool TDeviceManager::RestoreDefaultsAsync(IDeviceManagerDeviceAsyncOperationListener* toNotify) {
    return CommsCommandAsync(restoreDefaultsCommand(), tagRestoreDefaults, toNotify);
}

void TDeviceManager::completeAsync(int operation, bool success) {
    commandTimer.stop();
    fAwaitedOperation = -1;
    if (asyncListener)
        asyncListener->asyncOperationCompleted(operation, success);
}

bool TDeviceManager::CommsCommandAsync(const QString& command, int operation,
                                       IDeviceManagerDeviceAsyncOperationListener* toNotify) {
    if (suspended || stopped || commandPending)
        return false;
    asyncListener = toNotify;
    commandPending = true;
    fAwaitedOperation = operation;
    commandTimedOut = false;
    pollTimer.stop();
    try {
        if (commsModule->sendString(command, operation)) {
            // Not the summary's reply time-out: this only ends a command whose reply never comes whole.
            commandTimer.start();
            commandClock.start();
            return true;
        }
        TLogger::error(QStringLiteral("Exception CommsCommandAsync: ") + QStringLiteral("SendString command failed"));
    } catch (const std::exception& e) {
        TLogger::error(QStringLiteral("Exception CommsCommandAsync: "), e);
    }
    commandPending = false;
    completeAsync(operation, false);
    asyncListener = nullptr;
    if (fCurrentDevice && !suspended)
        startTimer(pollTimer);
    return false;
}

void TDeviceManager::abandonPendingCommand() {
    commandTimer.stop();
    commandPending = false;
    const int operation = fAwaitedOperation;
    fAwaitedOperation = -1;
    IDeviceManagerDeviceAsyncOperationListener* listener = asyncListener;
    asyncListener = nullptr;
    if (operation >= 0 && listener)
        listener->asyncOperationCompleted(operation, false);
}

bool TDeviceManager::RequestSummaryNow() {
    if (!fCurrentDevice || suspended || stopped || fAwaitedOperation >= 0 || commandPending || !commsModule ||
        !commsModule->isConnected())
        return false;
    requestSummary();
    return true;
}

void TDeviceManager::requestSummary() {
    if (suspended || stopped)
        return;
    pollTimer.stop();
    startSummaryTimeout();
    commsModule->sendString(summaryCommand(), tagSummary);
}

// ---- replies ----

void TDeviceManager::commsResponseData(const char* responseData, int dataSize, int tag) {
    if (suspended || stopped || dataSize <= 0)
        return;
    logResponse();
    lineEndTimer.stop();
    renewReplyTimeouts();

    if (responseBuffer.size() + dataSize > TCommsModule::maxChunkSize)
        responseBuffer.clear();
    if (tag >= tagSetName && tag <= tagRestoreDefaults && commandPending) {
        // The first chunk with the command's tag ends the pending state, recognised or not; its time-out
        // keeps running until the reply is complete.
        commandPending = false;
    }

    // A reply counts only once its line has ended, and every line end is acted on where it arrives in
    // the stream: a reply split over chunks gives the same values and the same calls as in one piece.
    const unsigned generation = deviceGeneration;
    int from = 0;
    while (from < dataSize) {
        int upto = from;
        while (upto < dataSize && !isReplyLineEnd(responseData[upto]))
            ++upto;
        const bool lineEnded = upto < dataSize;
        if (lineEnded)
            ++upto;
        // The LF of a CR LF ends no new line: the CR before it has been acted on already. It is not kept
        // either, so nothing is left over once a reply has been taken.
        const bool secondHalfOfCrLf = upto - from == 1 && responseData[from] == '\n' && previousByte == '\r';
        previousByte = responseData[upto - 1];
        if (!secondHalfOfCrLf)
            responseBuffer.append(responseData + from, upto - from);
        from = upto;
        if (secondHalfOfCrLf)
            continue;

        if (isCallForHelp(responseBuffer)) {
            debugLine(QStringLiteral("Device Manager: Got Call for Help."));
            responseTimer.stop();
            // Told once per message: a microphone that sends it again is reported again.
            responseBuffer.remove(0, callForHelpMessage().size());
            notifyListenersBrickedDeviceConnected(fCurrentDevice ? fCurrentDevice->portNumber() : 0);
            if (generation != deviceGeneration || suspended || stopped)
                return;
        }
        if (lineEnded && handleGatheredReply(tag)) {
            if (generation != deviceGeneration || suspended || stopped || !commsModule)
                return;
            // What follows belongs to whatever the link awaits now (the tag was reset, or a listener
            // sent the next command).
            tag = commsModule->tag();
        }
    }
    if (!responseBuffer.isEmpty() && !isReplyLineEnd(responseBuffer.back()))
        lineEndTimer.start();
}

bool TDeviceManager::handleGatheredReply(int tag, bool endedByGap) {
    const QString text = decodeText(responseBuffer);
    switch (tag) {
    case tagSummary: {
        TSummaryValues values;
        if (!parseSummaryResponse(text, values))
            return false;
        {
            std::lock_guard guard(valuesLock);
            fFirmwareVersion = values.firmwareVersion;
        }
        fName = values.name;
        fSerialNumber = values.serialNumber;
        fChannel1 = values.channel1;
        fChannel2 = values.channel2;
        fTalkRange = values.talkRange;
        fBattery = values.battery;
        debugLine(QStringLiteral("Device Manager: Got Summary Response."));
        commsModule->resetTag();
        // Emptied before the listeners run: they may send the next command.
        responseBuffer.clear();
        responseTimer.stop();
        startTimer(pollTimer);
        notifyListenersDeviceInfoChanged();
        notifyListenersDeviceSummaryReceived();
        return true;
    }
    case tagSetName: {
        QString newName;
        if (!parseNameResponse(text, newName))
            return false;
        debugLine(QStringLiteral("Device Manager: Got Set Name Response."));
        responseBuffer.clear();
        responseTimer.stop();
        commsModule->resetTag();
        startTimer(pollTimer);
        setName(newName);
        completeAsync(tagSetName, true);
        return true;
    }
    case tagSetTalkRange: {
        int level = 0;
        if (!parseTalkRangeResponse(text, level))
            return false;
        debugLine(QStringLiteral("Device Manager: Got Set TalkRange Response."));
        fTalkRange = level;
        responseBuffer.clear();
        responseTimer.stop();
        commsModule->resetTag();
        startTimer(pollTimer);
        completeAsync(tagSetTalkRange, true);
        return true;
    }
    case tagSetChannels: {
        int channel = 0;
        if (parseChannel1Response(text, channel)) {
            debugLine(QStringLiteral("Device Manager: Got Set Channels 1 Response."));
            fChannel1 = channel;
        }
        if (!parseChannel2Response(text, channel))
            return false;
        debugLine(QStringLiteral("Device Manager: Got Set Channels 2 Response."));
        fChannel2 = channel;
        responseBuffer.clear();
        responseTimer.stop();
        commsModule->resetTag();
        startTimer(pollTimer);
        completeAsync(tagSetChannels, true);
        return true;
    }
    case tagRestoreDefaults: {
        // Its first line that a line break ends completes it, whatever that holds; the summary shows what
        // it did. A line that only the quiet gap ended counts only when it is the answer: stray bytes
        // before the answer are dropped instead of failing a restore that happened.
        const bool success = parseRestoreDefaultsResponse(text);
        if (endedByGap && !success)
            return false;
        debugLine(QStringLiteral("Device Manager: Got Restore Defaults Response."));
        commsModule->resetTag();
        responseBuffer.clear();
        responseTimer.stop();
        requestSummary();
        startTimer(pollTimer);
        completeAsync(tagRestoreDefaults, success);
        return true;
    }
    default:
        // An unrecognised reply stays gathered and is searched again with what follows.
        return false;
    }
}
