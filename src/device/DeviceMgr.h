#pragma once
// The device manager: owns the connection to the microphone, its values, the polling and the text
// command protocol.

#include "CommsMod.h"
#include "DeviceManagerListeners.h"
#include "HL.Types.h"
#include "USBSerialDeviceMonitor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class TPcrePattern;
class TPortSource;

namespace LogTypes {
inline const QString DeviceManagerLogType = QStringLiteral("DeviceManagerLogType");
}

class TDeviceManager : public ICommsModuleResponseHandler, public IUSBSerialDeviceEventListener {
public:
    // ===== Device command protocol ==============================================================    // Stateless routines (DeviceProtocol.cpp): they read only their arguments, so they are safe on any
    // thread. Commands end with a carriage return alone; in replies a CR or an LF ends a line
    // (isReplyLineEnd).

    // Command tags. The serial link remembers the tag of the last command so that the reply handler
    // knows which reply it waits for; tagSummary is also its idle value.
    static constexpr int tagSummary = -1;
    static constexpr int tagSetName = 0; // also the loader command's tag
    static constexpr int tagSetTalkRange = 1;
    static constexpr int tagSetChannels = 2;
    static constexpr int tagRestoreDefaults = 3;

    // The seven values of a summary reply, in its field order. The initialisers are what a field that
    // is not a valid integer gives.
    struct TSummaryValues {
        QString name;
        QString serialNumber;
        QString firmwareVersion; // dotted version text
        int channel1 = 0;
        int channel2 = 1;
        int talkRange = 3;
        int battery = -1; // percent; -1 when not reported
    };

    // Command texts, each ended by "\r". Numbers in decimal, negative with a leading minus; no value
    // is limited here.
    static QString summaryCommand();
    // The name is sent as given (the caller trims it), except that line-break and other control
    // characters become "?": the microphone ends a command at a carriage return, so they would
    // otherwise start a second command.
    static QString renameCommand(const QString& newName);
    static QString coverageCommand(int level);
    // Both lines in one text, sent as one write.
    static QString channelsCommand(int channel1, int channel2);
    static QString restoreDefaultsCommand();
    // Switches the microphone to its loader. Only the file's name is sent, without its folder;
    // control characters become "?" as for renameCommand.
    static QString loaderCommand(const QString& firmwareFile);

    // Text to and from the line: one byte per character; a character that cannot be represented
    // becomes "?".
    static QByteArray encodeText(const QString& text);
    static QString decodeText(QByteArrayView bytes);

    // The 46-byte message a microphone sends, in place of any reply, when it must be updated first.
    static QByteArray callForHelpMessage();
    // True when data holds at least 46 bytes and begins with the call for help.
    static bool isCallForHelp(QByteArrayView data);

    // Reply recognisers. Each searches the whole gathered text and reports whether its reply is in
    // it; out values are changed only when it is.
    static bool parseSummaryResponse(const QString& text, TSummaryValues& values);
    static bool parseNameResponse(const QString& text, QString& name);
    static bool parseTalkRangeResponse(const QString& text, int& level);
    static bool parseChannel1Response(const QString& text, int& channel);
    static bool parseChannel2Response(const QString& text, int& channel);
    static bool parseRestoreDefaultsResponse(const QString& text);

    // The matching rule: the first match counts and its first group is the value. False when there
    // is no match or the match has no group.
    static bool matchFirstGroup(const QString& text, const TPcrePattern& pattern, QString& value);
    // matchFirstGroup, then the value as a signed 32-bit integer (0 when it is not a valid one);
    // value is left untouched when matchFirstGroup is false.
    static bool matchFirstGroupAsInteger(const QString& text, const TPcrePattern& pattern, int& value);
    static bool matchesPattern(const QString& text, const TPcrePattern& pattern);
    // ===== End of device command protocol =======================================================
    // ===== Connection, values, polling, command sending and reply handling (DeviceMgr.cpp) ==    // Everything below runs on the main thread, except isDeviceConnected, firmwareVersion and
    // currentFirmwareVersion, which any thread may read.

    // The microphone's USB identities, registered with the monitor in this order.
    static constexpr std::array<std::pair<const char*, const char*>, 4> microphoneIdentities{{
        {"VID_23DC", "PID_5081"},
        {"VID_23DC", "PID_5088"},
        {"VID_9180", "PID_5081"},
        {"VID_9180", "PID_5088"},
    }};

    // The process-wide manager over the process-wide monitor; constructed on first use (main thread).
    static TDeviceManager& instance();

    // A manager of its own over `monitor` (tests and benchmarks); port numbers become device paths
    // through `ports`, the active source when null. Registers with the monitor for the four identities.
    explicit TDeviceManager(TUSBSerialDeviceMonitor& monitor, std::shared_ptr<TPortSource> ports = nullptr);
    // Stops the manager when Stop has not run and unregisters from the monitor.
    ~TDeviceManager() override;
    TDeviceManager(const TDeviceManager&) = delete;
    TDeviceManager& operator=(const TDeviceManager&) = delete;

    // Serve only the microphone on this COM port (-1, the default: whichever comes first). A manager
    // kept to one port ignores every other port, so several managers over one monitor serve several
    // microphones side by side, one link each. Set it before the port is reported.
    void setServedPort(int portNumber) { servedPort = portNumber; }
    int servedPortNumber() const { return servedPort; }

    // Names the microphone in the manager's and its link's log lines ("COM5" starts them with "COM5: "),
    // for a program that serves several at once; none by default.
    void setLogLabel(const QString& label);

    // Starts the monitor thread.
    void Start();
    // Ends the manager's work for good: closes the link, ends the monitor thread (serving its hand-overs
    // while waiting), forgets the listeners, frees the link and stops every timer. Called inside one of
    // the monitor's hand-overs, the wait for the monitor thread and the freeing of the link follow once
    // the hand-over has returned.
    void Stop();
    // Closes the link and forgets the device; new microphones are only reported until Resume. Also stops
    // both timers: nothing that is suspended can answer them.
    void Suspend();
    // Reports deviceRemoved and has the monitor report every microphone present afresh.
    void Resume();
    bool isSuspended() const { return suspended; }

    // Plain pointers: a registration never keeps its listener alive. No duplicate test.
    void addListener(IDeviceManagerListener* listener);
    void addConnectionListener(IDeviceManagerConnectionListener* listener);
    void addBrickedListener(IDeviceBrickedDeviceConnectedListener* listener);
    // Remove every entry that is this listener; allowed from inside the listener's own notification.
    void removeListener(IDeviceManagerListener* listener);
    void removeConnectionListener(IDeviceManagerConnectionListener* listener);
    void removeBrickedListener(IDeviceBrickedDeviceConnectedListener* listener);

    // Setting operations. True: the command was sent and its reply is awaited; the outcome arrives
    // through toNotify->asyncOperationCompleted. False: nothing is pending (refused, or the send
    // failed, which toNotify has then also been told).
    bool SetDeviceNameAsync(const QString& newName, IDeviceManagerDeviceAsyncOperationListener* toNotify);
    bool SetTalkRangeAsync(int level, IDeviceManagerDeviceAsyncOperationListener* toNotify);
    bool SetChannelsAsync(int channel1, int channel2, IDeviceManagerDeviceAsyncOperationListener* toNotify);
    bool RestoreDefaultsAsync(IDeviceManagerDeviceAsyncOperationListener* toNotify);
    // Asks for a summary now instead of at the next poll (to read back what a setting command changed).
    // False when there is no open microphone to ask or a setting's reply is still awaited.
    bool RequestSummaryNow();

    // ICommsModuleResponseHandler: one received chunk with the serial link's current tag.
    void commsResponseData(const char* responseData, int dataSize, int tag) override;
    // IUSBSerialDeviceEventListener, called on the main thread by the monitor.
    void usbDeviceAdded(const TUSBSerialDeviceInfo& device) override;
    void usbDeviceRemoved(const TUSBSerialDeviceInfo& device) override;

    // The record of the microphone being served, or nullptr; the manager keeps ownership.
    const TUSBSerialDeviceInfo* currentDevice() const { return fCurrentDevice.get(); }
    // True while a microphone is taken as current (also when its port did not open). Any thread.
    bool isDeviceConnected() const { return deviceConnected.load(); }
    // Microphone ports present, served or not.
    int numConnectedMics() const;

    QString name() const { return fName; }
    void setName(const QString& value);
    QString serialNumber() const { return fSerialNumber; }
    void setSerialNumber(const QString& value);
    // Any thread.
    QString firmwareVersion() const;
    void setFirmwareVersion(const QString& value);
    // Percent; -1 when not reported. Kept when the current device changes.
    int battery() const { return fBattery; }
    void setBattery(int value);
    int talkRange() const { return fTalkRange; }
    void setTalkRange(int value) { fTalkRange = value; }
    int channel1() const { return fChannel1; }
    void setChannel1(int value) { fChannel1 = value; }
    int channel2() const { return fChannel2; }
    void setChannel2(int value) { fChannel2 = value; }
    // The firmware version text as a version number (0.0.0.0 when empty). Any thread.
    THLVersionNumber currentFirmwareVersion() const { return THLVersionNumber(firmwareVersion()); }

    // True from the acceptance of a setting command until its first reply chunk (or its end).
    bool isCommandPending() const { return commandPending; }
    // The setting operation whose reply is awaited (from acceptance until its reply is recognised or it
    // is given up), or -1.
    int awaitedOperation() const { return fAwaitedOperation; }
    // The last setting command ended because its reply did not come in time (not refused by the
    // microphone nor unsent).
    bool lastCommandTimedOut() const { return commandTimedOut; }

    // Intervals in milliseconds. Summary reply time-out (10 000), summary poll (60 000), the time a
    // setting command may wait for its reply before it is given up (10 000), and the quiet gap after
    // which a reply whose line never ended is taken as it stands (100).
    void setResponseTimeout(int milliseconds) { responseTimer.setInterval(milliseconds); }
    void setPollInterval(int milliseconds) { pollTimer.setInterval(milliseconds); }
    void setCommandTimeout(int milliseconds) { commandTimer.setInterval(milliseconds); }
    void setLineEndGap(int milliseconds) { lineEndTimer.setInterval(milliseconds); }
    // The least time between two "Process response." debug lines (1000); the chunks in between are
    // counted in the next one. A microphone sending noise delivers hundreds of chunks a second.
    void setResponseLogInterval(int milliseconds) { responseLogInterval = milliseconds; }
    // The reply time-outs (summary and setting) count from the last byte received: every chunk renews
    // them, so a slow but steady microphone is heard out. The cap bounds the whole wait from the command
    // on, so a stream that never forms a reply still ends; 0 (the default) makes it
    // defaultReplyTimeoutCapFactor time-outs.
    static constexpr int defaultReplyTimeoutCapFactor = 3;
    void setReplyTimeoutCap(int milliseconds) { replyTimeoutCap = milliseconds; }
    int replyTimeoutCapFor(int timeoutMs) const {
        return replyTimeoutCap > 0 ? replyTimeoutCap : defaultReplyTimeoutCapFactor * timeoutMs;
    }
    int lineEndGap() const { return lineEndTimer.interval(); }
    bool isPolling() const { return pollTimer.isActive(); }
    bool isAwaitingSummary() const { return responseTimer.isActive(); }

    // Why the current microphone's port did not open: kept from the moment the manager gives up until
    // the microphone is removed or another is taken. None while the port is open or still being tried.
    enum class TOpenFailureCause {
        None,
        NoAccess, // the system refused access (no device rule gives it to this user)
        Busy,     // another program holds the port
        Other,
    };
    struct TOpenFailure {
        TOpenFailureCause cause = TOpenFailureCause::None;
        QString devicePath;
        // Busy: the programs that hold the port, "ModemManager (process 812)"; empty when the system
        // does not tell.
        QString holders;
        // Busy because another program of ours is updating the microphone.
        bool updating = false;
        QString reason; // the system's text
    };
    TOpenFailureCause openFailureCause() const { return openFailure().cause; }
    TOpenFailure openFailure() const;

    // A port refused as not accessible or in use (EACCES, EBUSY, EAGAIN) is tried again every interval
    // (250 ms) until the period (5000 ms) has passed since the manager took the microphone: access rules
    // and other programs' probing land a moment after the node appears. Meanwhile the microphone is
    // current but nobody is told anything; its removal ends the retries.
    void setOpenRetryInterval(int milliseconds) { openRetryTimer.setInterval(milliseconds); }
    void setOpenRetryPeriod(int milliseconds) { openRetryPeriod = milliseconds; }
    int openRetryIntervalMs() const { return openRetryTimer.interval(); }
    int openRetryPeriodMs() const { return openRetryPeriod; }
    bool isRetryingOpen() const { return openRetryTimer.isActive(); }

    // The serial link, for the firmware update's loader command; nullptr after Stop.
    TCommsModule* comms() const { return commsModule.get(); }

private:
    // Lets the reply-handling harness of the tests and fuzz targets start each input afresh without
    // reopening the port.
    friend struct TDeviceManagerTestAccess;

    void debugLine(const QString& text) const;
    // The "Process response." line, at most one per responseLogInterval.
    void logResponse();
    void setCurrentDevice(const TUSBSerialDeviceInfo* device);
    bool isCurrentDevice(const TUSBSerialDeviceInfo& device) const;

    void notifyListenersDeviceInfoChanged();
    void notifyListenersDeviceSummaryReceived();
    void notifyListenersDeviceConnected();
    void notifyListenersDeviceConnectedWithError();
    void notifyListenersDeviceRemoved();
    void notifyListenersBrickedDeviceConnected(int portNumber);

    void responseTimerTimer();
    void pollTimerTimer();
    void commandTimerTimer();
    void lineEndTimerTimer();
    // Starts the summary's reply time-out and the clock of its cap, unless it is running.
    void startSummaryTimeout();
    // Bytes arrived: the running reply time-outs start again, unless that would pass their cap.
    void renewReplyTimeouts();

    // Acts on everything gathered, whose last line has ended (by a line break, or by the quiet gap when
    // `endedByGap`), with the tag of the command whose reply is awaited. True when a reply was recognised.
    bool handleGatheredReply(int tag, bool endedByGap = false);
    // Empties the gathered bytes that no reply claimed, with one log line saying how many there were.
    void dropGathered();

    // Opens the current device's port: on success the summary is asked for and the listeners told;
    // a refusal that may pass starts the retries; any other failure is reported.
    void connectCurrentDevice();
    void openRetryTimerTimer();
    void deviceOpened();
    void deviceNotOpened();
    void cancelOpenRetries();
    // After removals leave exactly one microphone of several: serve it as if it had just been plugged in.
    void serveRemainingMicrophone();
    static bool isMicrophone(const TUSBSerialDeviceInfo& device);

    bool CommsCommandAsync(const QString& command, int operation, IDeviceManagerDeviceAsyncOperationListener* toNotify);
    void requestSummary();
    // Ends a setting command that will not be answered: its listener is told of the failure.
    void abandonPendingCommand();
    // Ends the awaited setting command with its outcome.
    void completeAsync(int operation, bool success);

    TUSBSerialDeviceMonitor& monitor;
    std::unique_ptr<TCommsModule> commsModule;
    // The link that Stop ended while it was delivering a reply; closed, freed with the manager.
    std::unique_ptr<TCommsModule> retiredLink;
    std::unique_ptr<TUSBSerialDeviceInfo> fCurrentDevice;
    std::atomic<bool> deviceConnected{false};
    bool suspended = false;
    bool stopped = false;

    std::vector<IDeviceManagerListener*> deviceListeners;
    std::vector<IDeviceManagerConnectionListener*> connectionListeners;
    std::vector<IDeviceBrickedDeviceConnectedListener*> brickedListeners;
    // Guards the three lists and the suspend step; held while listeners run, which may call back in.
    std::recursive_mutex managerLock;
    // Guards the values that another thread may read (the firmware version text).
    mutable std::mutex valuesLock;

    QTimer responseTimer;
    QTimer pollTimer;
    QTimer commandTimer;
    QTimer lineEndTimer;
    // Since the summary query and since the setting command, for the reply time-outs' cap.
    QElapsedTimer summaryClock;
    QElapsedTimer commandClock;
    int replyTimeoutCap = 0;
    int responseLogInterval = 1000; // milliseconds
    QElapsedTimer responseLogClock; // since the last "Process response." line
    qint64 responsesNotLogged = 0;
    // Counts changes of the current device and suspends, so that reply handling can tell whether a
    // listener it called has changed the ground under it.
    unsigned deviceGeneration = 0;
    QTimer openRetryTimer;
    QElapsedTimer openRetryClock;
    int openRetryPeriod = 5000;
    int openAttempts = 0;
    TOpenFailure lastOpenFailure;
    // Whether more than one microphone was present at the last addition or removal.
    bool severalMicsPresent = false;
    int servedPort = -1;

    // "COM5: " or empty, before every debug line.
    QString logPrefix;
    QString fName;
    QString fSerialNumber;
    QString fFirmwareVersion;
    int fChannel1 = 0;
    int fChannel2 = 1;
    int fTalkRange = 3;
    int fBattery = -1;

    // Received bytes not yet claimed by a reply; at most 2048 bytes before a chunk is added.
    QByteArray responseBuffer;
    // The last byte received, across chunks (0 after a change of device).
    char previousByte = 0;
    bool commandPending = false;
    int fAwaitedOperation = -1;
    bool commandTimedOut = false;
    IDeviceManagerDeviceAsyncOperationListener* asyncListener = nullptr;
};
