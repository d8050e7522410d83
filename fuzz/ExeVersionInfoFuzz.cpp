// The ELF version reader on a file made from the input. Mode 0: the input is the file as it is (a
// damaged or hostile executable): the reader gives all fields or none, and a country code of eight
// upper-case hex digits. Other modes: the input supplies the strings of a well-formed 32- or 64-bit,
// little- or big-endian ELF file with a version section, and every string must read back.
#include "ExeVersionInfo.h"
#include "FuzzCheck.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const fieldNames[] = {"CompanyName",    "FileDescription", "FileVersion",      "InternalName",
                                  "LegalCopyright", "LegalTradeMarks", "OriginalFilename", "ProductName",
                                  "ProductVersion", "Comments"};

QString* field(TFileVersionInfo& info, int i) {
    QString* const fields[] = {&info.CompanyName,      &info.FileDescription, &info.FileVersion,
                               &info.InternalName,     &info.LegalCopyright,  &info.LegalTradeMarks,
                               &info.OriginalFilename, &info.ProductName,     &info.ProductVersion,
                               &info.Comments};
    return fields[i];
}

class Writer {
public:
    Writer(bool is64, bool bigEndian) : is64(is64), bigEndian(bigEndian) {}
    void put(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
            out.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    }
    void addr(std::uint64_t v) { put(v, is64 ? 8 : 4); }
    void pad(std::size_t to) { out.resize(to, '\0'); }
    bool is64;
    bool bigEndian;
    QByteArray out;
};

// A minimal relocatable ELF file: header, the section names, the version blob, three section headers.
QByteArray makeElf(bool is64, bool bigEndian, const QByteArray& blob) {
    const QByteArray names("\0padmist_version\0.shstrtab\0", 27);
    Writer w(is64, bigEndian);
    const std::size_t headerSize = is64 ? 64 : 52;
    const std::size_t namesAt = headerSize;
    const std::size_t blobAt = namesAt + static_cast<std::size_t>(names.size());
    const std::size_t tableAt = (blobAt + static_cast<std::size_t>(blob.size()) + 7) & ~std::size_t{7};
    const int entSize = is64 ? 0x40 : 0x28;

    w.out.append("\x7f"
                 "ELF",
                 4);
    w.put(is64 ? 2 : 1, 1);
    w.put(bigEndian ? 2 : 1, 1);
    w.put(1, 1); // version
    w.pad(16);
    w.put(1, 2);  // relocatable
    w.put(62, 2); // machine
    w.put(1, 4);
    w.addr(0); // entry
    w.addr(0); // program headers
    w.addr(tableAt);
    w.put(0, 4);
    w.put(headerSize, 2);
    w.put(0, 2);
    w.put(0, 2);
    w.put(static_cast<std::uint64_t>(entSize), 2);
    w.put(3, 2); // sections
    w.put(2, 2); // names in section 2
    FUZZ_CHECK(static_cast<std::size_t>(w.out.size()) == headerSize);
    w.out.append(names);
    w.out.append(blob);
    w.pad(tableAt);
    const auto section = [&](std::uint32_t name, std::uint32_t type, std::uint64_t offset,
                             std::uint64_t size) {
        const std::size_t start = static_cast<std::size_t>(w.out.size());
        w.put(name, 4);
        w.put(type, 4);
        w.addr(0); // flags
        w.addr(0); // address
        w.addr(offset);
        w.addr(size);
        w.put(0, 4); // link
        w.put(0, 4); // info
        w.addr(1);
        w.addr(0);
        FUZZ_CHECK(static_cast<std::size_t>(w.out.size()) - start == static_cast<std::size_t>(entSize));
    };
    section(0, 0, 0, 0);
    section(1, 1, blobAt, static_cast<std::uint64_t>(blob.size()));
    section(17, 3, namesAt, static_cast<std::uint64_t>(names.size()));
    return w.out;
}

const QString& filePath() {
    static const QString path = [] {
        char name[] = "/tmp/fuzz_elf_XXXXXX";
        const int fd = ::mkstemp(name);
        FUZZ_CHECK(fd >= 0);
        ::close(fd);
        static const std::string removeAtExit = name;
        std::atexit([] { ::unlink(removeAtExit.c_str()); });
        return QString::fromLocal8Bit(name);
    }();
    return path;
}

void writeFile(const QByteArray& bytes) {
    const int fd = ::open(filePath().toLocal8Bit().constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size());
    ::close(fd);
}

bool isUpperHex(const QString& s) {
    for (const QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    if (mode % 4 == 0) {
        writeFile(rest);
        TFileVersionInfo info = TFileVersionInfo::fromFile(filePath());
        FUZZ_CHECK(info.CountryCode.isEmpty() ||
                   (info.CountryCode.size() == 8 && isUpperHex(info.CountryCode)));
        for (int i = 0; i < 10; ++i)
            FUZZ_CHECK(!field(info, i)->contains(QChar(0)) &&
                       (info.CountryCode.isEmpty() ? field(info, i)->isEmpty() : true));
        return 0;
    }

    // The strings: eight hex digits of the translation, then the fields separated by newlines (no NULs,
    // the blob's separator).
    QByteArray text = rest;
    text.replace('\0', 'x');
    const QByteArray translation = text.left(8);
    bool validTranslation = translation.size() == 8;
    for (const char c : translation)
        validTranslation = validTranslation && std::isxdigit(static_cast<unsigned char>(c));
    const QList<QByteArray> values = text.mid(8).split('\n');
    const QByteArray code = translation.toUpper();
    QByteArray blob("PADMIST-VERSIONINFO-1");
    blob += '\0';
    blob += "Translation";
    blob += '\0';
    blob += translation;
    blob += '\0';
    for (int i = 0; i < 10 && i < values.size(); ++i) {
        blob += "StringFileInfo\\" + code + '\\' + fieldNames[i];
        blob += '\0';
        blob += values[i];
        blob += '\0';
    }
    blob += '\0';

    const bool is64 = mode & 4;
    const bool bigEndian = mode & 8;
    writeFile(makeElf(is64, bigEndian, blob));
    TFileVersionInfo info = TFileVersionInfo::fromFile(filePath());
    if (blob.size() > (1 << 16)) {
        FUZZ_CHECK(info.CountryCode.isEmpty());
        return 0;
    }
    if (!validTranslation) {
        // Some other text: no country code, or one of the right form.
        FUZZ_CHECK(info.CountryCode.isEmpty() ||
                   (info.CountryCode.size() == 8 && isUpperHex(info.CountryCode)));
        return 0;
    }
    FUZZ_CHECK(info.CountryCode == QString::fromLatin1(code));
    for (int i = 0; i < 10; ++i) {
        const QString expected = i < values.size() ? QString::fromUtf8(values[i]) : QString();
        FUZZ_CHECK(*field(info, i) == expected);
    }
    return 0;
}
