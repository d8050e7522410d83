#pragma once
// Firmware update files: which names are firmware names, the version a name carries, the newest name
// in a list, and whether a file is acceptable firmware. Which firmware a file holds is told by its
// name alone; 5081 is the microphone's product number.

#include "HL.Types.h"

#include <QString>

#include <vector>

// Decides whether a name is a firmware name (searched anywhere, letter case ignored).
inline const QString strictFirmwareNamePattern =
    QStringLiteral("5081_.?_[A-Z\\-]{2,}?_([0-9]+_[0-9]+)\\.bin\\.uld");
// Reads the version from a name and finds names inside the update server's list.
inline const QString firmwareNamePattern =
    QStringLiteral("5081_.?_[A-Z\\-]{2,}?_([0-9]+_[0-9]+)(\\.|_)[a-zA-Z\\.]+");
// Lists candidate files in the data folder.
inline const QString firmwareFileMask = QStringLiteral("5081_*.bin.uld");
// The base firmware beside the program; it matches neither pattern, no version is read from it.
inline const QString baseUpdateFileName = QStringLiteral("5081T.BIN.uld");

// True when strictFirmwareNamePattern occurs exactly once in the name or path. A path whose folder
// part also holds a firmware name therefore is not one.
bool isFirmwareFileName(const QString& fileNameOrPath);

// Sets version to the version of the first firmware name in fileName (1_23 gives 1.23.0.0); leaves
// it unchanged when there is none.
void versionFromFileName(const QString& fileName, THLVersionNumber& version);

// A firmware name found in a text and the version it carries.
struct TFirmwareName {
    QString name;
    THLVersionNumber version;
};
// Every firmware name in text, in order: the names findHighestVersion weighs, found in one pass.
std::vector<TFirmwareName> firmwareNamesIn(const QString& text);

// Raises version and fileName to the highest firmware name in text, occurrences taken in order; ties
// keep the earlier one. The caller starts with 0.0.0.0 and an empty name, so a text without a higher
// name leaves the name empty. fileName becomes the whole matched name.
void findHighestVersion(const QString& text, THLVersionNumber& version, QString& fileName);

// True when the path passes isFirmwareFileName and the file starts with the four bytes "usec". A
// file that cannot be opened or read is logged (LogTypeHTTPSessions) and is not valid.
bool isValidFirmwareFile(const QString& fullPath);

// The largest firmware file the program downloads or flashes.
inline constexpr qint64 maxFirmwareFileBytes = qint64(32) << 20;

// True when the whole name matches firmwareFileMask ("5081_*.bin.uld", letter case ignored).
bool matchesFirmwareFileMask(const QString& fileName);

// The last check before a file is flashed: a regular, readable file of at most maxFirmwareFileBytes
// that starts with "usec" and, unless it is the base update file, has a firmware name (its own name;
// the folder does not count).
bool isFlashableFile(const QString& fullPath);

// A firmware file of the data folder that may be ranked, kept or make others be deleted: a regular
// file itself (a link is not followed), of 4 bytes up to maxFirmwareFileBytes, that starts with "usec".
// It is opened without following a link or waiting on a FIFO. When false, reason says why, for the log.
bool isStoredFirmwareFile(const QString& fullPath, QString& reason);

// The project's own sample files (tools/samples/make_samples.py) carry this text right after "usec".
// They hold no firmware: the simulator takes them, a real microphone must never be given one.
inline constexpr char sampleFirmwareMarker[] = "PADMIST-SAMPLE-NOT-FIRMWARE";

// True when the file starts with "usec" followed by sampleFirmwareMarker. A file that cannot be read is
// not a sample (isFlashableFile refuses it anyway).
bool isSampleFirmwareFile(const QString& fullPath);
