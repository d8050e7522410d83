// A device file of the virtual bus with any content, under a name the input picks. Properties, against
// the format in docs/dev/virtual-bus.md: the file counts exactly when all four keys are on lines of
// their own, each field is the value of the key's last line, a hidden or non-".dev" file is never
// listed, and the port the listing names is found again by its number with the same path.
#include "FuzzCheck.h"
#include "VirtualBusPortSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Key to the value of its last line; a line is "Key=Value" with LF or CRLF ends.
std::map<std::string, std::string> keyValues(const std::string& text) {
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0)
            values[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return values;
}

QString value(const std::map<std::string, std::string>& values, const char* key) {
    const auto found = values.find(key);
    return found == values.end()
               ? QString()
               : QString::fromUtf8(found->second.data(), static_cast<qsizetype>(found->second.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir bus;
    FUZZ_CHECK(bus.isValid());
    if (size < 1)
        return 0;
    const std::uint8_t pick = data[0];
    const QString fileName = pick < 200   ? QStringLiteral("COM%1.dev").arg(pick % 20)
                             : pick < 220 ? QStringLiteral(".COM3.dev")
                             : pick < 240 ? QStringLiteral("COM3.claim")
                                          : QStringLiteral("COM3.DEV");
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const QString path = QDir(bus.path()).filePath(fileName);
    {
        QFile out(path);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(out.write(text.data(), static_cast<qint64>(text.size())) ==
                   static_cast<qint64>(text.size()));
    }

    const auto values = keyValues(text);
    const bool complete = values.count("PNPDeviceID") && values.count("Name") && values.count("DeviceID") &&
                          values.count("DevicePath");
    const auto file = TVirtualBusPortSource::readDeviceFile(path);
    FUZZ_CHECK(file.has_value() == complete);
    if (file) {
        FUZZ_CHECK(file->entry.pnpDeviceId == value(values, "PNPDeviceID"));
        FUZZ_CHECK(file->entry.name == value(values, "Name"));
        FUZZ_CHECK(file->entry.deviceId == value(values, "DeviceID"));
        FUZZ_CHECK(file->devicePath == value(values, "DevicePath"));
        FUZZ_CHECK(file->openError == TVirtualBusPortSource::openErrorNumber(value(values, "OpenError")));
        const QString openError = value(values, "OpenError");
        FUZZ_CHECK((file->openError != 0) ==
                   (openError == QLatin1String("EACCES") || openError == QLatin1String("EBUSY") ||
                    openError == QLatin1String("EAGAIN")));
    }

    TVirtualBusPortSource source(bus.path());
    QString reason;
    FUZZ_CHECK(source.open(reason));
    const auto ports = source.listPorts();
    const bool listed = fileName.endsWith(QLatin1String(".dev"), Qt::CaseInsensitive) &&
                        !fileName.startsWith(QLatin1Char('.'));
    FUZZ_CHECK(ports.size() == (listed && complete ? 1u : 0u));
    if (!ports.empty()) {
        FUZZ_CHECK(ports.front().deviceId == file->entry.deviceId && ports.front().name == file->entry.name);
        // A port is found by the number in its DeviceID, whatever the file is called.
        const QString id = file->entry.deviceId;
        bool numbered = false;
        const int number = id.startsWith(QLatin1String("COM")) ? id.mid(3).toInt(&numbered) : 0;
        if (numbered && QStringLiteral("COM") + QString::number(number) == id) {
            FUZZ_CHECK(source.devicePath(number) == file->devicePath);
            FUZZ_CHECK(source.simulatedOpenError(number) == file->openError);
        }
    }
    FUZZ_CHECK(source.devicePath(-1).isEmpty());
    QFile::remove(path);
    return 0;
}
