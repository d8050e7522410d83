#pragma once
// A lock per serial port, shared by every program of ours that opens a microphone's port (the window
// and the command line), so that two of them never talk to one microphone at once. It is a file in
// the user's runtime folder (XDG_RUNTIME_DIR, else a 0700 folder of the user's own in the temporary
// folder), named after the device path, held with flock: the system releases it
// when its holder ends, however it ends. The file holds the holder's process id and program name, so
// that the one refused can say who has the port.

#include <QString>

class TPortLock {
public:
    TPortLock() = default;
    ~TPortLock() { release(); }
    TPortLock(const TPortLock&) = delete;
    TPortLock& operator=(const TPortLock&) = delete;

    // True when this object holds the lock for devicePath now (taken, or already held). False when
    // another holder has it; holderText() then names it ("padmist (process 812)"). A lock file that
    // cannot be made (no runtime folder we may write) does not stand in the way: the exclusive open
    // still guards the port.
    bool acquire(const QString& devicePath);
    void release();
    bool isHeld() const { return fd >= 0; }
    QString holderText() const { return holder; }

    // The process that holds the lock of devicePath now, or 0 when nobody holds it (or it cannot be
    // told). Asks without keeping anything.
    static qint64 holderOf(const QString& devicePath);

    // The lock file of a device path: "<runtime folder>/padmist/ports/<path with / as _>.lock".
    static QString lockFilePath(const QString& devicePath);

    // What an update of the microphone on a port holds from its start to its end, whatever device path
    // the port has meanwhile (the loader comes back on a tty of its own): "updating/COM6".
    static QString updateKey(int portNumber);
    // The program of ours, other than this process, that holds the lock of key now ("padmist-cli
    // (process 812)"); empty when none does. Asks without keeping anything.
    static QString otherHolder(const QString& key);

private:
    int fd = -1;
    QString heldPath;
    QString holder;
};
