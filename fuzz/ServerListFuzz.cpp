// The update server's file list, any bytes, and the name the update check would download. Properties:
// a name that passes the check matches the mask "5081_*.bin.uld" as a whole (checked here with an
// anchored expression of its own), is a plain file name that stays inside the data folder, is a
// firmware name, occurs in the list, and carries the version the check read for it.
#include "FirmwareFiles.h"
#include "FuzzCheck.h"
#include "UpdateCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool hasControl(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QRegularExpression wholeMask(
        QRegularExpression::anchoredPattern(QStringLiteral("5081_.*\\.bin\\.uld")),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QByteArray list(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TUpdateCheck::TServerChoice choice = TUpdateCheck::readServerList(list);
    FUZZ_CHECK(choice.fileName.isEmpty() == choice.version.equalTo(THLVersionNumber()));
    if (choice.fileName.isEmpty())
        return 0;
    FUZZ_CHECK(QString::fromUtf8(list).contains(choice.fileName));
    THLVersionNumber named(-1, -1, -1, -1);
    versionFromFileName(choice.fileName, named);
    FUZZ_CHECK(named.equalTo(choice.version));

    if (!TUpdateCheck::isPlainFirmwareName(choice.fileName))
        return 0;
    const QString& name = choice.fileName;
    FUZZ_CHECK(wholeMask.match(name).hasMatch());
    FUZZ_CHECK(matchesFirmwareFileMask(name) && isFirmwareFileName(name));
    FUZZ_CHECK(!hasControl(name) && !name.startsWith(QLatin1Char('.')) && name.size() <= 255);
    FUZZ_CHECK(QFileInfo(name).fileName() == name);
    const QString folder = QStringLiteral("/data/Harlune/Padmist");
    const QString path = QDir::cleanPath(QDir(folder).filePath(name));
    FUZZ_CHECK(path == folder + QLatin1Char('/') + name);
    return 0;
}
