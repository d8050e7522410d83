// The options file's INI reader on arbitrary bytes: loading and saving gives the same bytes back, and a
// value that is set reads back as set, whatever the file held before.
#include "IniFile.h"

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
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TIniFile ini(content);
    check(ini.toBytes() == content);

    // Names and values the program writes: printable, no line breaks, no brackets in a section name.
    const QString section = QStringLiteral("General");
    const QString key = QStringLiteral("LastUpdateFile");
    const QString value = QStringLiteral("/home/teacher/5081_T_AB_1_3.bin.uld");
    ini.setValue(section, key, value);
    check(ini.value(section, key) == value);
    // Saved and read again, the value is still there.
    check(TIniFile(ini.toBytes()).value(section, key) == value);
    return 0;
}
