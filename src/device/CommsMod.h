#pragma once
// The program's only access to the microphone's serial port: open COM n, send a text labelled with a
// tag, hand every received chunk to one response handler with the tag of the last text sent, close.
// Main thread only. It knows nothing of the command protocol; the tag is only carried.

#include "PortLock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QSerialPort;
class TPortSource;

// Opens the port at path as QSerialPort::open does. The port component closes a port before it removes the
// port's lock file, so a pseudo-terminal freed that way and made again at once by another program (the
// kernel gives out the lowest free number) can read as locked by the process that has just let it go:
// a refusal by lock file alone is tried again for a moment.
bool openSerialPort(QSerialPort& port, const QString& path, int openMode);

class ICommsModuleResponseHandler {
public:
    virtual ~ICommsModuleResponseHandler() = default;
    // One received chunk of at most 2048 bytes; the bytes are valid only during the call.
    virtual void commsResponseData(const char* responseData, int dataSize, int tag) = 0;
};

namespace LogTypes {
inline const QString SerialDebugLogging = QStringLiteral("SerialDebugLogging");
}

class TCommsModule : public QObject {
    Q_OBJECT
public:
    // At most this many bytes are delivered per chunk (the port's input buffer).
    static constexpr int maxChunkSize = 2048;

    // Port numbers are turned into device paths by `ports`; the process's active source when null.
    explicit TCommsModule(ICommsModuleResponseHandler* responseHandler,
                          std::shared_ptr<TPortSource> ports = nullptr, QObject* parent = nullptr);
    ~TCommsModule() override;

    // Writes the error line of a failed open unless `logFailure` is false (an open that is retried
    // while the port settles reports once, not on every attempt).
    bool connectToDevice(int portNumber, bool logFailure = true);
    bool sendString(const QString& str, int tag);
    void disconnectFromDevice();
    void resetTag() { currentTag = -1; }
    // None is allowed and stops delivery.
    void setResponseHandler(ICommsModuleResponseHandler* handler) { responseHandler = handler; }

    bool isConnected() const;
    int tag() const { return currentTag; }
    // True while a received chunk is being handed on from the port's own read: the module must not be
    // deleted then.
    bool isDelivering() const { return deliveringDepth > 0; }
    // Bytes handed on by commReceiveData since the module was made.
    qint64 receivedBytes() const { return fReceivedBytes; }

    // Milliseconds between reads of the port when polling; 50 by default.
    void setPollInterval(int milliseconds);
    int pollInterval() const { return pollTimer.interval(); }
    // On by default: the port is read as soon as data arrives, a chunk at a time from the event loop.
    // Off (or PADMIST_DEVICE_POLLING=1) it is read on the poll timer only.
    void setReadOnArrival(bool on);
    bool readsOnArrival() const { return readOnArrival; }
    // Milliseconds a send may go without writing a byte before it gives up; 4000 by default.
    void setOutputTimeout(int milliseconds) { outputTimeout = milliseconds; }
    int outputTimeoutMs() const { return outputTimeout; }

    // Why the last connectToDevice failed: the system's error number (ENOENT when the source knows no
    // such port, EIO when the reason is not a system error) and the reason text; 0 and empty after an
    // open. `lastOpenPath` is the device path it tried.
    int lastOpenError() const { return openError; }
    QString lastOpenErrorText() const { return openErrorText; }
    QString lastOpenPath() const { return openPath; }
    // The program of ours that holds the port's lock when the last open failed for it
    // ("padmist (process 812)"); empty otherwise.
    QString lastOpenHolder() const { return openHolder; }
    // That holder is updating the microphone.
    bool lastOpenHolderUpdating() const { return openHolderUpdating; }
    // Where the link finds its ports.
    const TPortSource& ports() const { return *portSource; }

    // Names the port in the link's log lines ("COM5" starts them with "COM5: "); none by default.
    void setLogLabel(const QString& label) {
        logPrefix = label.isEmpty() ? QString() : label + QStringLiteral(": ");
    }

    // Hands on what the port holds at this moment, as a poll does, without waiting for the next poll.
    void readNow();

    // Handler of one poll's data (the port component's receive event); public for tests.
    void commReceiveData(const char* dataPtr, int dataSize);

private:
    void pollPort();
    // Read on arrival: one chunk per pass through the event loop until the port is empty.
    void scheduleRead();
    void closePort();
    void portLost();
    bool writeAll(const QByteArray& bytes);
    void openFailed(int error, const QString& text, bool logFailure);

    std::unique_ptr<QSerialPort> comm;
    std::shared_ptr<TPortSource> portSource;
    QTimer pollTimer;
    bool readOnArrival = true;
    bool readScheduled = false;
    int currentTag = 0;
    ICommsModuleResponseHandler* responseHandler = nullptr;
    int outputTimeout = 4000;
    qint64 fReceivedBytes = 0;
    int deliveringDepth = 0;
    // Set when the open port reported that it is gone; handled outside the port's own call chain.
    bool lostPortPending = false;
    int openError = 0;
    QString openErrorText;
    QString openPath;
    QString openHolder;
    bool openHolderUpdating = false;
    // Held while the port is open: the window and the command line never share a microphone.
    TPortLock portLock;
    QString logPrefix;
};
