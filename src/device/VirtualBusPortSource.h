#pragma once
// Port source over the virtual USB bus: a folder in which every plugged-in simulated port is one
// "COM<n>.dev" file (format in docs/dev/virtual-bus.md).

#include "PortSource.h"

#include <optional>

class TVirtualBusPortSource final : public TPortSource {
public:
    explicit TVirtualBusPortSource(QString busFolder);
    ~TVirtualBusPortSource() override;
    TVirtualBusPortSource(const TVirtualBusPortSource&) = delete;
    TVirtualBusPortSource& operator=(const TVirtualBusPortSource&) = delete;

    bool open(QString& reason) override;
    std::vector<TSerialPortEntry> listPorts() override;
    QString devicePath(int portNumber) const override;
    // The device file's optional "OpenError" key (test-only, see docs/dev/virtual-bus.md).
    int simulatedOpenError(int portNumber) const override;
    QString describe() const override;
    bool isSimulated() const override { return true; }
    // An inotify watch on the bus folder; only device files count as changes (not the temporary files
    // they are written through, nor a simulator's control FIFO beside them).
    int watchChanges() override;
    bool takeChanges() override;
    void stopWatching() override;

    const QString& folder() const { return busFolder; }

    struct TDeviceFile {
        TSerialPortEntry entry;
        QString devicePath;
        int openError = 0; // errno of the OpenError key; 0 when absent or unknown
    };
    // The errno an OpenError value names: "EACCES", "EBUSY" or "EAGAIN"; 0 for anything else.
    static int openErrorNumber(const QString& name);
    // One device file's fields; nothing when the file cannot be read or lacks one of the four keys.
    static std::optional<TDeviceFile> readDeviceFile(const QString& fileName);

private:
    // The device file whose DeviceID is COM portNumber.
    std::optional<TDeviceFile> deviceFile(int portNumber) const;
    // Every readable device file on the bus. Throws std::runtime_error when the folder is gone.
    std::vector<TDeviceFile> readBus() const;

    QString busFolder;
    int watchFd = -1;
};
