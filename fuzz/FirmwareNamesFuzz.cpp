// Arbitrary text (a file name, a path or the update server's list) through the version parser and
// the firmware-name routines.
#include "FirmwareFiles.h"
#include "HL.Types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const THLVersionNumber parsed(text);
    // The text form reads back as the same version.
    check(THLVersionNumber(parsed.toString()).equalTo(parsed));
    check(!parsed.higherThan(parsed));

    isFirmwareFileName(text);

    THLVersionNumber fromName(-1, -1, -1, -1);
    versionFromFileName(text, fromName);
    check(fromName.equalTo(THLVersionNumber(-1, -1, -1, -1)) ||
          (fromName.bugfix == 0 && fromName.build == 0));

    THLVersionNumber highest;
    QString fileName;
    findHighestVersion(text, highest, fileName);
    if (fileName.isEmpty()) {
        check(highest.equalTo(THLVersionNumber()));
    } else {
        // The chosen name carries the chosen version, and it was found in the text.
        check(highest.higherThan(THLVersionNumber()));
        check(text.contains(fileName));
        THLVersionNumber again;
        versionFromFileName(fileName, again);
        check(again.equalTo(highest));
    }
    return 0;
}
