#include "DeviceMgr.h"

#include "Logger.h"
#include "PortSource.h"

#include <algorithm>
#include <exception>

namespace {

const bool logTypeRegistered = [] {
    TLogger::registerLogType(LogTypes::DeviceManagerLogType, QStringLiteral("USB Device Manager"), true);
    return true;
}();

void debugLine(const QString& text) { TLogger::debug(LogTypes::DeviceManagerLogType, text); }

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
    QObject::connect(&responseTimer, &QTimer::timeout, [this] { responseTimerTimer(); });
    QObject::connect(&pollTimer, &QTimer::timeout, [this] { pollTimerTimer(); });
    QObject::connect(&commandTimer, &QTimer::timeout, [this] { commandTimerTimer(); });
    setCurrentDevice(nullptr);
    for (const auto& [vendorId, productId] : microphoneIdentities)
        monitor.addListener(QString::fromLatin1(vendorId), QString::fromLatin1(productId), this);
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
    debugLine(QStringLiteral("Device Manager: Device Available."));
    if (stopped)
        return;
    if (suspended) {
        notifyListenersDeviceConnected();
        return;
    }
    if (fCurrentDevice) {
        notifyListenersDeviceConnectedWithError();
        return;
    }
    setCurrentDevice(&device);
    debugLine(QStringLiteral("Device Manager: Connecting..."));
    if (commsModule->connectToDevice(device.portNumber())) {
        debugLine(QStringLiteral("Device Manager: Connected OK."));
        startTimer(responseTimer);
        startTimer(pollTimer);
        requestSummary();
        notifyListenersDeviceConnected();
    } else {
        notifyListenersDeviceConnectedWithError();
    }
}

void TDeviceManager::usbDeviceRemoved(const TUSBSerialDeviceInfo& device) {
    debugLine(QStringLiteral("Device Manager: Device Removed."));
    if (stopped)
        return;
    if (!suspended && isCurrentDevice(device)) {
        responseTimer.stop();
        pollTimer.stop();
        commsModule->disconnectFromDevice();
        setCurrentDevice(nullptr);
        // Its reply can no longer come; otherwise every later setting command would be refused.
        abandonPendingCommand();
    }
    notifyListenersDeviceRemoved();
}

// ---- timers ----

void TDeviceManager::pollTimerTimer() {
    if (fCurrentDevice && !suspended && !commandPending) {
        debugLine(QStringLiteral("Device Manager: Polling."));
        requestSummary();
    }
}

void TDeviceManager::responseTimerTimer() {
    debugLine(QStringLiteral("No comms response received within timeout period."));
    responseTimer.stop();
    notifyListenersDeviceConnectedWithError();
}

void TDeviceManager::commandTimerTimer() {
    if (!commandPending)
        return;
    debugLine(QStringLiteral("Device Manager: No reply to the setting command within timeout period."));
    abandonPendingCommand();
    if (fCurrentDevice && !suspended)
        startTimer(pollTimer);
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
    // Asked from inside a hand-over, the monitor thread waits for the very call we are in: it is waited
    // for, and the link freed, once that call has returned.
    monitor.afterHandOver(&responseTimer, [this] {
        monitor.terminateAndWait();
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
    if (asyncListener)
        asyncListener->asyncOperationCompleted(operation, success);
}

bool TDeviceManager::CommsCommandAsync(const QString& command, int operation,
                                       IDeviceManagerDeviceAsyncOperationListener* toNotify) {
    if (suspended || stopped || commandPending)
        return false;
    asyncListener = toNotify;
    commandPending = true;
    pendingOperation = operation;
    pollTimer.stop();
    try {
        if (commsModule->sendString(command, operation)) {
            // Not the summary's reply time-out: this only ends a command that is never answered at all.
            commandTimer.start();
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
    if (!commandPending)
        return;
    commandPending = false;
    IDeviceManagerDeviceAsyncOperationListener* listener = asyncListener;
    asyncListener = nullptr;
    if (listener)
        listener->asyncOperationCompleted(pendingOperation, false);
}

void TDeviceManager::requestSummary() {
    if (suspended || stopped)
        return;
    pollTimer.stop();
    startTimer(responseTimer);
    commsModule->sendString(summaryCommand(), tagSummary);
}

// ---- replies ----

void TDeviceManager::commsResponseData(const char* responseData, int dataSize, int tag) {
    if (suspended || stopped || dataSize <= 0)
        return;
    debugLine(QStringLiteral("Device Manager: Process response."));
    responseTimer.stop();

    if (responseBuffer.size() + dataSize > TCommsModule::maxChunkSize)
        responseBuffer.clear();
    responseBuffer.append(responseData, dataSize);

    if (isCallForHelp(responseBuffer)) {
        debugLine(QStringLiteral("Device Manager: Got Call for Help."));
        notifyListenersBrickedDeviceConnected(fCurrentDevice ? fCurrentDevice->portNumber() : 0);
        return;
    }

    const QString text = decodeText(responseBuffer);
    if (tag >= tagSetName && tag <= tagRestoreDefaults && commandPending) {
        // The first chunk with the command's tag ends the pending state, recognised or not.
        commandPending = false;
        commandTimer.stop();
    }
    switch (tag) {
    case tagSummary: {
        TSummaryValues values;
        if (parseSummaryResponse(text, values)) {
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
            // The buffer is emptied before the listeners run: they may send the next command.
            responseBuffer.clear();
            startTimer(pollTimer);
            notifyListenersDeviceInfoChanged();
            notifyListenersDeviceSummaryReceived();
            return;
        }
        break;
    }
    case tagSetName: {
        QString newName;
        if (parseNameResponse(text, newName)) {
            debugLine(QStringLiteral("Device Manager: Got Set Name Response."));
            responseBuffer.clear();
            commsModule->resetTag();
            startTimer(pollTimer);
            setName(newName);
            completeAsync(tagSetName, true);
            return;
        }
        break;
    }
    case tagSetTalkRange: {
        int level = 0;
        if (parseTalkRangeResponse(text, level)) {
            debugLine(QStringLiteral("Device Manager: Got Set TalkRange Response."));
            fTalkRange = level;
            responseBuffer.clear();
            commsModule->resetTag();
            startTimer(pollTimer);
            completeAsync(tagSetTalkRange, true);
            return;
        }
        break;
    }
    case tagSetChannels: {
        int channel = 0;
        if (parseChannel1Response(text, channel)) {
            debugLine(QStringLiteral("Device Manager: Got Set Channels 1 Response."));
            fChannel1 = channel;
        }
        if (parseChannel2Response(text, channel)) {
            debugLine(QStringLiteral("Device Manager: Got Set Channels 2 Response."));
            fChannel2 = channel;
            responseBuffer.clear();
            commsModule->resetTag();
            startTimer(pollTimer);
            completeAsync(tagSetChannels, true);
            return;
        }
        break;
    }
    case tagRestoreDefaults: {
        debugLine(QStringLiteral("Device Manager: Got Restore Defaults Response."));
        const bool success = parseRestoreDefaultsResponse(text);
        commsModule->resetTag();
        responseBuffer.clear();
        requestSummary();
        startTimer(pollTimer);
        completeAsync(tagRestoreDefaults, success);
        return;
    }
    default:
        break;
    }
    // An unrecognised reply stays in the buffer and is searched again with the next chunk.
}
