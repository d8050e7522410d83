/*
 * Decides whether a file is acceptable firmware, from its name and its first bytes, and reads
 * versions out of names. Two patterns share the work: the strict one answers yes or no, the looser
 * one feeds versionFromFileName and, through firmwareNamesIn, findHighestVersion. The checks on
 * content compare the first four bytes with one shared signature and differ in what else they
 * demand: a name, a size range, a file that is not a link, or the sample marker.
 */
#include "FirmwareFiles.h"

#include "Logger.h"
#include "Pcre.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// File names may hold any character, so they are matched as UTF-8.
const TPcrePattern& strictPattern() {
    static const TPcrePattern p(strictFirmwareNamePattern, TPcrePattern::Caseless | TPcrePattern::Utf);
    return p;
}

const TPcrePattern& namePattern() {
    static const TPcrePattern p(firmwareNamePattern,
                                TPcrePattern::Caseless | TPcrePattern::Multiline | TPcrePattern::Utf);
    return p;
}

// Group 1 holds two runs of digits joined by "_".
THLVersionNumber versionOfMatch(const TPcrePattern::TMatch& m) {
    // For "5081_T_AB_1_23.bin.uld" group 1 is "1_23", which becomes "1.23" for the version's
    // constructor.
    QString digits = m.captured(1);
    digits.replace(u'_', u'.');
    return THLVersionNumber(digits);
}

const QByteArray firmwareSignature("usec");

} // namespace

bool isFirmwareFileName(const QString& fileNameOrPath) {
    // Two occurrences are enough to decide.
    return strictPattern().matchAll(fileNameOrPath, 2).size() == 1;
}

void versionFromFileName(const QString& fileName, THLVersionNumber& version) {
    // The looser pattern also takes "_" after the digits, so "5081_T_AB_1_23_bin.uld" yields 1.23
    // here although isFirmwareFileName refuses it.
    const auto m = namePattern().match(fileName);
    if (m)
        version = versionOfMatch(*m);
}

std::vector<TFirmwareName> firmwareNamesIn(const QString& text) {
    std::vector<TFirmwareName> names;
    for (const TPcrePattern::TMatch& m : namePattern().matchAll(text))
        names.push_back({m.captured(0), versionOfMatch(m)});
    return names;
}

void findHighestVersion(const QString& text, THLVersionNumber& version, QString& fileName) {
    for (const TFirmwareName& found : firmwareNamesIn(text)) {
        if (found.version.higherThan(version)) {
            version = found.version;
            fileName = found.name;
        }
    }
}

bool isValidFirmwareFile(const QString& fullPath) {
    if (!isFirmwareFileName(fullPath))
        return false;
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly)) {
        TLogger::debug(QStringLiteral("LogTypeHTTPSessions"),
                       u"Exception isValidFirmwareFile: " + file.errorString());
        return false;
    }
    char head[4];
    // A read error gives -1 and is logged; a file shorter than four bytes gives a smaller count
    // and is refused below without a log line.
    const qint64 n = file.read(head, sizeof(head));
    if (n < 0) {
        TLogger::debug(QStringLiteral("LogTypeHTTPSessions"),
                       u"Exception isValidFirmwareFile: " + file.errorString());
        return false;
    }
    return n == 4 && QByteArrayView(head, 4) == firmwareSignature;
}

bool matchesFirmwareFileMask(const QString& fileName) {
    // The converted wildcard is anchored at both ends. Passing it is weaker than passing the
    // strict pattern: "5081_x.bin.uld" fits the mask but is no firmware name.
    static const QRegularExpression mask(QRegularExpression::wildcardToRegularExpression(firmwareFileMask),
                                         QRegularExpression::CaseInsensitiveOption);
    return mask.match(fileName).hasMatch();
}

bool isFlashableFile(const QString& fullPath) {
    const QFileInfo info(fullPath);
    if (!info.isFile() || info.size() < 4 || info.size() > maxFirmwareFileBytes)
        return false;
    const QString name = info.fileName();
    // The base file needs this exemption because its name has no "_" after 5081.
    if (name.compare(baseUpdateFileName, Qt::CaseInsensitive) != 0 && !isFirmwareFileName(name))
        return false;
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char head[4];
    return file.read(head, sizeof(head)) == 4 && QByteArrayView(head, 4) == firmwareSignature;
}

bool isStoredFirmwareFile(const QString& fullPath, QString& reason) {
    char head[4];
#ifdef Q_OS_UNIX
    // One descriptor answers every question, so the file cannot be swapped between them.
    const int fd = ::open(QFile::encodeName(fullPath).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link; linked
    // folders before it are still followed.
    if (fd < 0) {
        reason =
            errno == ELOOP ? QStringLiteral("a symbolic link") : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    const bool regular = statted && S_ISREG(st.st_mode);
    const qint64 size = regular ? qint64(st.st_size) : 0;
    // The tests run left to right, so nothing is read from a folder, a FIFO or a file of the wrong
    // size.
    const bool headRead = regular && size >= 4 && size <= maxFirmwareFileBytes && ::read(fd, head, 4) == 4;
    ::close(fd);
    if (!regular) {
        reason = !statted              ? QStringLiteral("cannot be examined")
                 : S_ISDIR(st.st_mode) ? QStringLiteral("a folder")
                                       : QStringLiteral("not a regular file");
        return false;
    }
#else
    const QFileInfo info(fullPath);
    // Must come before isFile(), which looks through a link at its target.
    if (info.isSymLink() || info.isJunction()) {
        reason = QStringLiteral("a symbolic link");
        return false;
    }
    if (!info.isFile()) {
        reason = info.isDir() ? QStringLiteral("a folder") : QStringLiteral("not a regular file");
        return false;
    }
    const qint64 size = info.size();
    QFile file(fullPath);
    const bool headRead = size >= 4 && size <= maxFirmwareFileBytes && file.open(QIODevice::ReadOnly) &&
                          file.read(head, sizeof(head)) == 4;
#endif
    // Both branches arrive here with size and headRead set. Size is judged first, so a three-byte
    // file is reported as "3 bytes" rather than as lacking a signature.
    if (size < 4 || size > maxFirmwareFileBytes) {
        reason = QStringLiteral("%1 bytes").arg(size);
        return false;
    }
    // head is filled only when headRead is true, so that test has to stay first.
    if (!headRead || QByteArrayView(head, 4) != firmwareSignature) {
        reason = QStringLiteral("no firmware signature");
        return false;
    }
    return true;
}

bool isSampleFirmwareFile(const QString& fullPath) {
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The marker's closing zero is not included: 4 + 27 = 31 bytes are compared, and a shorter
    // file yields a shorter array that cannot be equal.
    const QByteArray sampleStart = firmwareSignature + QByteArray(sampleFirmwareMarker);
    return file.read(sampleStart.size()) == sampleStart;
}
