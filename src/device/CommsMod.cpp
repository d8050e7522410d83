#include "CommsMod.h"

#include "Logger.h"
#include "PortSource.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

const bool logTypeRegistered = [] {
    TLogger::registerLogType(LogTypes::SerialDebugLogging, QStringLiteral("Serial Communications"), false);
    return true;
}();

// The error number of opening the node plainly, 0 when that succeeds; 0 where there is no such open.
int plainOpenError(const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
    return 0;
}

// The system's reason for a failed open. The port component reports access refused and in use alike,
// so the node is opened once more, plainly, to read the error number; when that open succeeds, the
// component refused for a reason of its own (another program's lock file: in use).
int systemOpenError(const QString& path, QSerialPort::SerialPortError error) {
    if (const int plain = plainOpenError(path))
        return plain;
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return ENOENT;
    case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
        return EBUSY;
#else
        return EACCES; // Windows says "access denied" for a port that another program holds, too
#endif
    default:
        return EIO;
    }
}

// The port component refused the port by another process's lock file alone: the node itself opens.
bool refusedByLockFileOnly(const QSerialPort& port, const QString& path) {
#ifdef Q_OS_UNIX
    return port.error() == QSerialPort::PermissionError && plainOpenError(path) == 0;
#else
    Q_UNUSED(port);
    Q_UNUSED(path);
    return false; // no lock files there
#endif
}

} // namespace

bool openSerialPort(QSerialPort& port, const QString& path, int openMode) {
    const auto mode = QIODevice::OpenMode(openMode);
    port.setPortName(path);
    for (int attempt = 0;; ++attempt) {
        if (port.open(mode))
            return true;
        if (attempt == 3 || !refusedByLockFileOnly(port, path))
            return false;
        port.clearError();
        QThread::msleep(15);
    }
}

TCommsModule::TCommsModule(ICommsModuleResponseHandler* handler, std::shared_ptr<TPortSource> ports,
                           QObject* parent)
    : QObject(parent), comm(std::make_unique<QSerialPort>()),
      portSource(ports ? std::move(ports) : activePortSource()), readOnArrival(!devicePollingSelected()),
      responseHandler(handler) {
    (void)logTypeRegistered;
    // One read per poll takes at most this much; it also bounds what the port buffers for us, so a
    // device that floods the line cannot make the program's memory grow.
    comm->setReadBufferSize(maxChunkSize);
    pollTimer.setInterval(50);
    connect(&pollTimer, &QTimer::timeout, this, &TCommsModule::pollPort);
    connect(comm.get(), &QSerialPort::readyRead, this, [this] {
        if (readOnArrival)
            scheduleRead();
    });
    connect(comm.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // A port that vanished keeps reporting itself readable; close it, but not from inside the
        // port's own call that reported the error.
        if (error == QSerialPort::ResourceError && comm->isOpen() && !lostPortPending) {
            lostPortPending = true;
            QTimer::singleShot(0, this, &TCommsModule::portLost);
        }
    });
}

TCommsModule::~TCommsModule() { closePort(); }

bool TCommsModule::isConnected() const { return comm->isOpen(); }

void TCommsModule::setPollInterval(int milliseconds) { pollTimer.setInterval(milliseconds); }

void TCommsModule::setReadOnArrival(bool on) {
    readOnArrival = on;
    if (!comm->isOpen())
        return;
    if (on) {
        pollTimer.stop();
        scheduleRead();
    } else {
        pollTimer.start();
    }
}

void TCommsModule::scheduleRead() {
    if (readScheduled)
        return;
    readScheduled = true;
    // Not from inside the port's own notification: the handler may send, close the port or end the
    // manager, as it may from a poll.
    QMetaObject::invokeMethod(
        this,
        [this] {
            readScheduled = false;
            if (!readOnArrival || !comm->isOpen())
                return;
            pollPort();
            if (readOnArrival && comm->isOpen() && !lostPortPending && comm->bytesAvailable() > 0)
                scheduleRead();
        },
        Qt::QueuedConnection);
}

void TCommsModule::closePort() {
    pollTimer.stop();
    lostPortPending = false;
    if (comm->isOpen())
        comm->close();
    portLock.release();
}

bool TCommsModule::connectToDevice(int portNumber, bool logFailure) {
    if (comm->isOpen())
        closePort();
    openError = 0;
    openErrorText.clear();
    openPath.clear();
    openHolder.clear();
    openHolderUpdating = false;
    try {
        TLogger::debug(LogTypes::SerialDebugLogging, logPrefix +
                                                         QStringLiteral("Serial connecting to port: ") +
                                                         QString::number(portNumber));
        const QString path = portSource->devicePath(portNumber);
        if (path.isEmpty()) {
            openFailed(ENOENT, QStringLiteral("no device path for COM") + QString::number(portNumber),
                       logFailure);
            return false;
        }
        openPath = path;
        if (const int simulated = portSource->simulatedOpenError(portNumber)) {
            openFailed(simulated, QString::fromLocal8Bit(std::strerror(simulated)), logFailure);
            return false;
        }
        // Another program of ours updating this microphone holds its port from the load command to
        // the end, while the port's tty changes under it: opening the loader then breaks the flash.
        if (const QString updater = TPortLock::otherHolder(TPortLock::updateKey(portNumber));
            !updater.isEmpty()) {
            openHolder = updater;
            openHolderUpdating = true;
            openFailed(EBUSY, QStringLiteral("in use (updating) by ") + openHolder, logFailure);
            return false;
        }
        if (!portLock.acquire(path)) {
            openHolder = portLock.holderText();
            openFailed(EBUSY, QStringLiteral("in use by ") + openHolder, logFailure);
            return false;
        }
        comm->setBaudRate(QSerialPort::Baud9600);
        comm->setDataBits(QSerialPort::Data8);
        comm->setParity(QSerialPort::NoParity);
        comm->setStopBits(QSerialPort::OneStop);
        comm->setFlowControl(QSerialPort::NoFlowControl);
        if (!openSerialPort(*comm, path, QIODevice::ReadWrite)) {
            const QString text = comm->errorString();
            const int error = systemOpenError(path, comm->error());
            comm->clearError();
            portLock.release();
            openFailed(error, text, logFailure);
            return false;
        }
        // Many CDC devices stay silent until DTR is up. A pseudo-terminal has no modem lines and refuses
        // the request; that is no reason to fail the open.
        if (!comm->setDataTerminalReady(true))
            comm->clearError();
        // Bytes waiting from before this open answer nothing we asked: the tail of a reply to another
        // program that closed the port mid-reply, say. Left in place, a partial line of it would run into
        // the first reply and hide it.
        if (!comm->clear(QSerialPort::Input))
            comm->clearError();
        lostPortPending = false;
        if (!readOnArrival)
            pollTimer.start();
        TLogger::debug(LogTypes::SerialDebugLogging, logPrefix + QStringLiteral("Serial connected"));
        return true;
    } catch (const std::exception& e) {
        TLogger::debug(LogTypes::SerialDebugLogging, logPrefix +
                                                         QStringLiteral("Exception connectToDevice: ") +
                                                         QString::fromUtf8(e.what()));
        closePort();
        openError = EIO;
        openErrorText = QString::fromUtf8(e.what());
        return false;
    }
}

void TCommsModule::openFailed(int error, const QString& text, bool logFailure) {
    openError = error;
    openErrorText = text;
    if (logFailure)
        TLogger::error(logPrefix + QStringLiteral("Cannot open serial port. Windows Last Error: ") + text);
}

void TCommsModule::disconnectFromDevice() {
    if (comm->isOpen()) {
        closePort();
        TLogger::debug(LogTypes::SerialDebugLogging, logPrefix + QStringLiteral("Serial disconnected"));
    }
    pollTimer.stop();
    currentTag = -1;
}

bool TCommsModule::writeAll(const QByteArray& bytes) {
    if (!comm->isOpen() || lostPortPending)
        return false;
    if (comm->write(bytes) != bytes.size()) {
        comm->clear(QSerialPort::Output);
        comm->clearError();
        return false;
    }
    // The time-out counts from the last byte that went out, not from the start of the send.
    QDeadlineTimer deadline(outputTimeout);
    while (comm->bytesToWrite() > 0) {
        const qint64 before = comm->bytesToWrite();
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        if (!comm->waitForBytesWritten(static_cast<int>(left))) {
            const auto error = comm->error();
            if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
                break;
        }
        if (comm->bytesToWrite() < before)
            deadline.setRemainingTime(outputTimeout);
    }
    if (comm->bytesToWrite() == 0)
        return true;
    // All or nothing: what is left must not trail into the next command.
    if (comm->isOpen())
        comm->clear(QSerialPort::Output);
    if (comm->error() != QSerialPort::ResourceError)
        comm->clearError();
    return false;
}

bool TCommsModule::sendString(const QString& str, int tag) {
    TLogger::debugWithControlChars(LogTypes::SerialDebugLogging,
                                   logPrefix + QStringLiteral("Serial Send: ") + str);
    currentTag = tag;
    // One byte per character, as the device expects; characters outside the code page become '?'.
    if (writeAll(str.toLatin1())) {
        TLogger::debug(LogTypes::SerialDebugLogging,
                       logPrefix + QStringLiteral("Serial Sent: ") + QString::number(tag));
        return true;
    }
    TLogger::error(logPrefix + QStringLiteral("Serial data could not be sent. Tag: ") + QString::number(tag));
    return false;
}

void TCommsModule::pollPort() {
    if (!comm->isOpen() || lostPortPending)
        return;
    const QByteArray chunk = comm->read(maxChunkSize);
    if (chunk.isEmpty())
        return;
    // This runs from the event loop: whatever the handler raises ends here, not in Qt.
    ++deliveringDepth;
    try {
        commReceiveData(chunk.constData(), static_cast<int>(chunk.size()));
    } catch (const std::exception& e) {
        TLogger::error(logPrefix + QStringLiteral("Exception in commReceiveData: "), e);
    }
    --deliveringDepth;
}

void TCommsModule::readNow() {
    if (!comm->isOpen() || lostPortPending)
        return;
    // Bytes the system holds but the port component has not fetched yet count too; none is no error.
    if (!comm->waitForReadyRead(0) && comm->error() == QSerialPort::TimeoutError)
        comm->clearError();
    pollPort();
}

void TCommsModule::commReceiveData(const char* dataPtr, int dataSize) {
    if (dataSize <= 0)
        return;
    fReceivedBytes += dataSize;
    if (TLogger::isEnabled(LogTypes::SerialDebugLogging))
        TLogger::debugWithControlChars(LogTypes::SerialDebugLogging,
                                       logPrefix + QStringLiteral("Serial Recv: ") +
                                           QString::fromLatin1(dataPtr, dataSize));
    if (responseHandler)
        responseHandler->commsResponseData(dataPtr, dataSize, currentTag);
}

void TCommsModule::portLost() {
    if (!lostPortPending)
        return; // closed or reopened meanwhile
    TLogger::error(logPrefix + QStringLiteral("Serial port lost: ") + comm->errorString());
    closePort();
    comm->clearError();
}
