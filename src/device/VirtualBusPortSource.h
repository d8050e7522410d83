#pragma once
// Port source over the virtual USB bus: a folder in which every plugged-in simulated port is one
// "COM<n>.dev" file (format in docs/dev/virtual-bus.md).

#include "PortSource.h"

#include <optional>

class TVirtualBusPortSource final : public TPortSource {
public:
    explicit TVirtualBusPortSource(QString busFolder);

    bool open(QString& reason) override;
    std::vector<TSerialPortEntry> listPorts() override;
    QString devicePath(int portNumber) const override;
    QString describe() const override;

    const QString& folder() const { return busFolder; }

    struct TDeviceFile {
        TSerialPortEntry entry;
        QString devicePath;
    };
    // One device file's fields; nothing when the file cannot be read or lacks one of the four keys.
    static std::optional<TDeviceFile> readDeviceFile(const QString& fileName);

private:
    // Every readable device file on the bus. Throws std::runtime_error when the folder is gone.
    std::vector<TDeviceFile> readBus() const;

    QString busFolder;
};
