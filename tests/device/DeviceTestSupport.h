#pragma once
// Helpers shared by the device-link tests: a pseudo-terminal pair, a port source with fixed paths, a
// view of the diagnostic log, and waiting for a condition with a deadline while Qt events run.

#include "Logger.h"
#include "PortSource.h"
#include "TestFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <stdexcept>

// Runs Qt events until pred holds or the deadline passes; the result of pred at the end.
inline bool waitUntil(const std::function<bool()>& pred, int milliseconds = 5000) {
    QDeadlineTimer deadline(milliseconds);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs Qt events for a while; for checks that something does NOT happen within a window.
inline void runEventsFor(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// A pseudo-terminal: the test plays the device on the master side, the program opens `slavePath`.
class PtyPair {
public:
    PtyPair() {
        int slave = -1;
        if (openpty(&masterFd, &slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        slavePath = QString::fromLocal8Bit(ttyname(slave));
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        // Keeping one slave descriptor open keeps the master readable before the program opens it.
        slaveFd = slave;
        fcntl(masterFd, F_SETFL, fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        closeMaster();
        closeSlave();
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    void write(const QByteArray& data) {
        qsizetype done = 0;
        QDeadlineTimer deadline(5000);
        while (done < data.size() && !deadline.hasExpired()) {
            const ssize_t n = ::write(masterFd, data.constData() + done, static_cast<size_t>(data.size() - done));
            if (n > 0)
                done += n;
            else
                QThread::msleep(1);
        }
    }
    // Everything the program has written so far.
    QByteArray readAvailable() {
        QByteArray out;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(masterFd, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, n);
        }
        received += out;
        return out;
    }
    // Waits until the program has written `needle` (all of it is kept in `received`).
    bool waitForReceived(const QByteArray& needle, int milliseconds = 5000) {
        return waitUntil([&] {
            readAvailable();
            return received.contains(needle);
        }, milliseconds);
    }
    void closeSlave() {
        if (slaveFd >= 0)
            ::close(slaveFd);
        slaveFd = -1;
    }
    void closeMaster() {
        if (masterFd >= 0)
            ::close(masterFd);
        masterFd = -1;
    }

    QString slavePath;
    QByteArray received;
    int masterFd = -1;
    int slaveFd = -1;
};

// Port numbers mapped to paths the test chooses, and refusals it simulates.
class FixedPortSource final : public TPortSource {
public:
    bool open(QString&) override { return true; }
    std::vector<TSerialPortEntry> listPorts() override { return {}; }
    QString devicePath(int portNumber) const override { return paths.value(portNumber); }
    int simulatedOpenError(int portNumber) const override { return openErrors.value(portNumber); }
    QString describe() const override { return QStringLiteral("fixed"); }
    QMap<int, QString> paths;
    QMap<int, int> openErrors;
};

// The diagnostic log of this test process, read back as "K message" lines (time stamps removed).
class LogView {
public:
    LogView() {
        TLogger::open(QStringLiteral("Harlune\\Padmist"));
        path = home.path() + QStringLiteral("/Harlune/Padmist/diagnostic.log");
    }
    ~LogView() { TLogger::close(); }

    // Every entry queued so far, once the writer has caught up with them.
    QStringList lines() {
        const QString marker = QStringLiteral("log-sync ") + QString::number(++syncCount);
        TLogger::info(marker);
        QStringList result;
        // The writer runs at the lowest priority: on a busy machine it may lag by seconds.
        waitUntil([&] {
            result = parse();
            return result.contains(QStringLiteral("I ") + marker);
        }, 30000);
        QStringList filtered;
        for (const QString& line : result) {
            if (!line.startsWith(QStringLiteral("I log-sync ")))
                filtered.append(line);
        }
        return filtered;
    }
    bool contains(const QString& kindAndMessage) { return lines().contains(kindAndMessage); }
    int count(const QString& kindAndMessage) { return static_cast<int>(lines().count(kindAndMessage)); }
    // Index of the first line equal to kindAndMessage at or after `from`; -1 when there is none.
    int indexOf(const QString& kindAndMessage, int from = 0) { return static_cast<int>(lines().indexOf(kindAndMessage, from)); }
    // Reads what the writer has written so far, without waiting and without running Qt events (for
    // tests that must not serve the monitor's hand-overs).
    bool writtenLineStartsWith(const QString& prefix) const {
        for (const QString& l : parse())
            if (l.startsWith(prefix))
                return true;
        return false;
    }
    bool anyStartsWith(const QString& prefix) {
        for (const QString& l : lines())
            if (l.startsWith(prefix))
                return true;
        return false;
    }

    ScopedDataHome home;

private:
    QStringList parse() const {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QStringList out;
        for (const QString& raw : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // "ddMMMyyyy hh:nn:ss.zzz K message"
            const qsizetype first = raw.indexOf(u' ');
            const qsizetype second = first < 0 ? -1 : raw.indexOf(u' ', first + 1);
            out.append(second < 0 ? raw : raw.mid(second + 1));
        }
        return out;
    }
    QString path;
    int syncCount = 0;
};

// Plugs and unplugs ports on a virtual bus folder of the test's own, the way the bus document says.
class TestBus {
public:
    TestBus() { dir.setAutoRemove(true); }
    QString path() const { return dir.path(); }

    // `openError`: the test-only OpenError key, for a port that refuses to open from the start.
    void plug(int portNumber, const QString& pnpDeviceId, const QString& devicePath,
              const QString& name = QString(), const QString& openError = QString()) {
        const QString id = QStringLiteral("COM") + QString::number(portNumber);
        QString text = QStringLiteral("PNPDeviceID=") + pnpDeviceId + QStringLiteral("\nName=") +
                       (name.isEmpty() ? QStringLiteral("Test Port (") + id + u')' : name) +
                       QStringLiteral("\nDeviceID=") + id + QStringLiteral("\nDevicePath=") + devicePath +
                       u'\n';
        if (!openError.isEmpty())
            text += QStringLiteral("OpenError=") + openError + u'\n';
        writeRaw(id + QStringLiteral(".dev"), text.toUtf8());
    }
    // A microphone of the first identity whose port refuses to open with errorName ("EACCES", "EBUSY",
    // "EAGAIN") until setOpenError clears it.
    void plugRefusingMic(int portNumber, const QString& devicePath, const QString& errorName) {
        plug(portNumber, QStringLiteral("USB\\VID_23DC&PID_5081\\SN") + QString::number(portNumber),
             devicePath, QString(), errorName);
    }
    // A microphone of the first identity (VID_23DC&PID_5081) unless told otherwise.
    void plugMic(int portNumber, const QString& devicePath, const QString& product = QStringLiteral("PID_5081"),
                 const QString& vendor = QStringLiteral("VID_23DC")) {
        plug(portNumber, QStringLiteral("USB\\") + vendor + u'&' + product + QStringLiteral("\\SN") +
                             QString::number(portNumber), devicePath);
    }
    void writeRaw(const QString& fileName, const QByteArray& data) {
        const QString tmp = dir.filePath(QStringLiteral(".") + fileName + QStringLiteral(".tmp"));
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write bus file");
        f.write(data);
        f.close();
        QFile::remove(dir.filePath(fileName));
        if (!QFile::rename(tmp, dir.filePath(fileName)))
            throw std::runtime_error("cannot rename bus file");
    }
    // Sets the device file's test-only OpenError key ("EACCES", "EBUSY", "EAGAIN"), or removes it when
    // empty. The port keeps its identity, so the monitor sees no change.
    void setOpenError(int portNumber, const QString& errorName) {
        const QString fileName = QStringLiteral("COM") + QString::number(portNumber) + QStringLiteral(".dev");
        setOpenErrorInFile(dir.filePath(fileName), errorName);
    }
    static void setOpenErrorInFile(const QString& path, const QString& errorName) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("no such device file");
        QByteArray text;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (!line.isEmpty() && !line.startsWith("OpenError="))
                text += line + '\n';
        }
        f.close();
        if (!errorName.isEmpty())
            text += "OpenError=" + errorName.toLatin1() + '\n';
        const QFileInfo info(path);
        const QString tmp =
            info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".tmp"));
        QFile out(tmp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write bus file");
        out.write(text);
        out.close();
        if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0)
            throw std::runtime_error("cannot rename bus file");
    }
    void unplug(int portNumber) {
        QFile::remove(dir.filePath(QStringLiteral("COM") + QString::number(portNumber) + QStringLiteral(".dev")));
    }

private:
    QTemporaryDir dir;
};

// Resident set size of this process in KiB (Linux).
inline long residentKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}
