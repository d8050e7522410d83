/*
 * Fills the version strings of an executable from data embedded in it. Both constructors go
 * through loadFromFile to FindFileVersionInfo, which first clears the old values. Windows answers
 * through its version resource calls; elsewhere ElfReader finds the section by name, parseBlob
 * turns its bytes into a table, and the strings are looked up under the first translation. A
 * failure is not reported: what could not be read stays empty.
 */
#include "ExeVersionInfo.h"

#include "Utils.h"

#include <QFile>
#include <QHash>

#include <functional>
#include <optional>

#ifdef Q_OS_WIN
#include <QDir>

#include <vector>
#include <windows.h>
#else
#include <cstdint>
#endif

namespace {

#ifndef Q_OS_WIN

// Name of the ELF section and the first bytes of its content, as written by cmake/VersionInfo.cmake.
constexpr char versionSectionName[] = "padmist_version";
constexpr char blobMagic[] = "PADMIST-VERSIONINFO-1";

// Upper bounds that keep a damaged or hostile file from making us read without limit.
constexpr std::uint64_t maxSectionCount = 65536;
// 1 << 20 is 1048576 bytes and 1 << 16 is 65536. Larger tables or blobs are refused whole, not
// cut.
constexpr std::uint64_t maxStringTableSize = 1 << 20;
constexpr std::uint64_t maxBlobSize = 1 << 16;

// Reads one section of one file. section() sets the file size, word size, byte order and entry
// size that the private helpers rely on, so they work only after it has parsed the header. Use a
// reader for one call: a second open() on the same QFile fails.
class ElfReader {
public:
    explicit ElfReader(const QString& fileName) : file(fileName) {}

    // Content of the named section, or nullopt when the file is not an ELF file or has no such section.
    std::optional<QByteArray> section(const QByteArray& wanted) {
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        fileSize = static_cast<std::uint64_t>(file.size());
        const QByteArray header = read(0, 64);
        // The literal is split because "E" is a hex digit and would otherwise become part of the
        // \x escape. 52 bytes are enough for a 32-bit header; the 64-bit size is tested once the
        // class is known.
        if (header.size() < 52 || !header.startsWith("\x7f"
                                                     "ELF"))
            return std::nullopt;
        const char cls = header[4];
        const char data = header[5];
        if ((cls != 1 && cls != 2) || (data != 1 && data != 2))
            return std::nullopt;
        is64 = cls == 2;
        bigEndian = data == 2;
        if (is64 && header.size() < 64)
            return std::nullopt;
        const char* h = header.constData();
        std::uint64_t shoff = is64 ? u64(h + 0x28) : u32(h + 0x20);
        shentsize = u16(h + (is64 ? 0x3A : 0x2E));
        std::uint64_t shnum = u16(h + (is64 ? 0x3C : 0x30));
        std::uint64_t shstrndx = u16(h + (is64 ? 0x3E : 0x32));
        // An offset of zero means there is no section table. The minimum entry size keeps the
        // fixed offsets in sectionHeader inside each entry and its divisor above zero; larger
        // entries are accepted and stepped over by their stated size.
        if (shoff == 0 || shoff > fileSize || shentsize < (is64 ? 0x40 : 0x28))
            return std::nullopt;
        sectionTable = shoff;
        // Files with very many sections keep the real counts in the first section header.
        if (shnum == 0 || shstrndx == 0xFFFF) {
            const auto first = sectionHeader(0);
            if (!first)
                return std::nullopt;
            if (shnum == 0)
                shnum = first->size;
            if (shstrndx == 0xFFFF)
                shstrndx = first->link;
        }
        // Also catches the counts taken from the first header: a real count of 70000 exceeds 65536
        // and is refused. A count still at zero fails the second test whatever the index.
        if (shnum > maxSectionCount || shstrndx >= shnum)
            return std::nullopt;
        const auto names = sectionHeader(shstrndx);
        if (!names || names->type == sectionNoBits || names->size > maxStringTableSize)
            return std::nullopt;
        const QByteArray nameTable = readExactly(names->offset, names->size);
        if (nameTable.isNull())
            return std::nullopt;
        for (std::uint64_t i = 0; i < shnum; ++i) {
            const auto s = sectionHeader(i);
            // An unusable header is skipped rather than ending the search, so a damaged entry does
            // not hide the wanted one.
            if (!s || s->type == sectionNoBits || s->name >= static_cast<std::uint64_t>(nameTable.size()))
                continue;
            // The name runs to the next NUL. QByteArray keeps a NUL after its data, so an
            // unterminated last name stops at the end of the table.
            if (QByteArray(nameTable.constData() + s->name) != wanted)
                continue;
            // The first section with the name decides; if it is too large or unreadable, no later
            // one is tried.
            if (s->size > maxBlobSize)
                return std::nullopt;
            QByteArray content = readExactly(s->offset, s->size);
            if (content.isNull())
                return std::nullopt;
            return content;
        }
        return std::nullopt;
    }

private:
    // Such a section takes no bytes in the file, so its offset and size must not be used for
    // reading.
    static constexpr std::uint32_t sectionNoBits = 8;

    struct SectionHeader {
        std::uint32_t name;
        std::uint32_t type;
        std::uint64_t offset;
        std::uint64_t size;
        std::uint32_t link;
    };

    // Takes the most significant byte first, whatever the host's order or alignment. The bytes 34
    // 12 give 0x1234 in a little-endian file and 0x3412 in a big-endian one.
    std::uint64_t load(const char* p, int bytes) const {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto b = static_cast<std::uint8_t>(p[bigEndian ? i : bytes - 1 - i]);
            v = (v << 8) | b;
        }
        return v;
    }
    std::uint16_t u16(const char* p) const { return static_cast<std::uint16_t>(load(p, 2)); }
    std::uint32_t u32(const char* p) const { return static_cast<std::uint32_t>(load(p, 4)); }
    std::uint64_t u64(const char* p) const { return load(p, 8); }

    // Cuts the range at the end of the file, so the result may be shorter than asked; readExactly
    // turns that into a failure.
    QByteArray read(std::uint64_t offset, std::uint64_t size) {
        if (offset > fileSize || !file.seek(static_cast<qint64>(offset)))
            return {};
        return file.read(static_cast<qint64>(std::min(size, fileSize - offset)));
    }

    // The bytes, or a null array when the range lies outside the file.
    QByteArray readExactly(std::uint64_t offset, std::uint64_t size) {
        // Compares by subtraction because offset + size could wrap around in a damaged file. The
        // first test keeps the subtraction from going below zero.
        if (offset > fileSize || size > fileSize - offset)
            return {};
        QByteArray bytes = read(offset, size);
        if (static_cast<std::uint64_t>(bytes.size()) != size)
            return {};
        if (bytes.isNull())
            bytes = QByteArray(""); // an empty section is not a failure
        return bytes;
    }

    std::optional<SectionHeader> sectionHeader(std::uint64_t index) {
        // A coarse limit that keeps the multiplication below from overflowing: with 6400 bytes and
        // 64-byte entries the index may reach 101. readExactly does the exact check.
        if (index > (fileSize / shentsize) + 1)
            return std::nullopt;
        const QByteArray raw = readExactly(sectionTable + index * shentsize, shentsize);
        if (raw.isNull())
            return std::nullopt;
        const char* p = raw.constData();
        // Fields after the first two sit further on in 64-bit files because flags and address take
        // eight bytes each: 4 + 4 + 8 + 8 is 0x18, against 0x10 with four-byte fields.
        if (is64)
            return SectionHeader{u32(p), u32(p + 4), u64(p + 0x18), u64(p + 0x20), u32(p + 0x28)};
        return SectionHeader{u32(p), u32(p + 4), u32(p + 0x10), u32(p + 0x14), u32(p + 0x18)};
    }

    QFile file;
    std::uint64_t fileSize = 0;
    std::uint64_t sectionTable = 0;
    std::uint64_t shentsize = 0;
    bool is64 = false;
    bool bigEndian = false;
};

// The blob: the magic, then NUL-terminated key and value strings in pairs, ended by an empty key.
// Keys are the version-resource query paths ("Translation", "StringFileInfo\040904E4\CompanyName").
QHash<QByteArray, QString> parseBlob(const QByteArray& blob) {
    QHash<QByteArray, QString> values;
    const QList<QByteArray> parts = blob.split('\0');
    if (parts.isEmpty() || parts.front() != blobMagic)
        return values;
    // Magic, K, V and an empty key split into K at 1, V at 2 and the empty part at 3, where the
    // loop ends. The bound drops a key without a value, and a repeated key keeps its last value.
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        values.insert(parts[i], QString::fromUtf8(parts[i + 1]));
    }
    return values;
}

#endif

} // namespace

TFileVersionInfo::TFileVersionInfo() {
    loadFromFile(getExecutablePath());
}

TFileVersionInfo::TFileVersionInfo(FromFile, const QString& fileName) {
    loadFromFile(fileName);
}

// Goes through the tagged constructor, since the default one would read the running executable
// first.
TFileVersionInfo TFileVersionInfo::fromFile(const QString& fileName) {
    return {FromFile{}, fileName};
}

void TFileVersionInfo::loadFromFile(const QString& fileName) {
    ExecutableFile = fileName;
    FindFileVersionInfo();
}

void TFileVersionInfo::FindFileVersionInfo() {
    // The two arrays are matched by position, so a new field must be added at the same place in
    // both.
    QString* const fields[] = {&CompanyName,    &FileDescription, &FileVersion,      &InternalName,
                               &LegalCopyright, &LegalTradeMarks, &OriginalFilename, &ProductName,
                               &ProductVersion, &Comments};
    static const char* const names[] = {
        "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
        "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};
    for (QString* field : fields)
        field->clear();
    CountryCode.clear();
    if (ExecutableFile.isEmpty())
        return;

#ifdef Q_OS_WIN
    const std::wstring path = QDir::toNativeSeparators(ExecutableFile).toStdWString();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        return;
    std::vector<char> block(size, 0);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return;
    void* value = nullptr;
    UINT length = 0;
    // The length is in bytes, and four hold one pair of 16-bit words. value points into block, so
    // block must outlive each use of it.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return;
    const auto* translation = static_cast<const WORD*>(value);
    // The words 0x0409 and 0x04E4 become "040904E4", the name of the string table queried below.
    CountryCode = QStringLiteral("%1%2")
                      .arg(translation[0], 4, 16, QLatin1Char('0'))
                      .arg(translation[1], 4, 16, QLatin1Char('0'))
                      .toUpper();
    for (size_t i = 0; i < std::size(fields); ++i) {
        const std::wstring query =
            (QStringLiteral("\\StringFileInfo\\") + CountryCode + QLatin1Char('\\') + QLatin1String(names[i]))
                .toStdWString();
        if (VerQueryValueW(block.data(), query.c_str(), &value, &length) && length > 0)
            *fields[i] = QString::fromWCharArray(static_cast<const wchar_t*>(value));
    }
#else
    const std::optional<QByteArray> blob = ElfReader(ExecutableFile).section(versionSectionName);
    if (!blob)
        return;
    const QHash<QByteArray, QString> values = parseBlob(*blob);
    const QString translation = values.value("Translation");
    // Eight hex digits: language id and code page.
    bool ok = false;
    const uint code = translation.toUInt(&ok, 16);
    // The length is tested as well because toUInt also accepts shorter numbers such as "409".
    if (translation.size() != 8 || !ok)
        return;
    // Lookups compare bytes exactly, so a translation stored as "040904e4" is brought to upper
    // case to match the keys. A key that is missing gives an empty string.
    CountryCode = QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
    for (size_t i = 0; i < std::size(fields); ++i) {
        const QByteArray key = "StringFileInfo\\" + CountryCode.toLatin1() + '\\' + names[i];
        *fields[i] = values.value(key);
    }
#endif
}
