#pragma once
// Small routines the whole program shares: per-user folders, file sizes, the program's version text.
// The routines that need widgets (fonts, message boxes) live in UtilsGui.h.

#include <QFileDevice>
#include <QString>

// Per-user data folder plus subPath ("Harlune\\Padmist": backslashes separate levels on every
// platform), created when missing, ending in a path delimiter. Falls back to the executable's folder
// when the folder cannot be created. The levels it creates, and the data folder itself whenever it is
// asked for, are private to the user (0700): it holds the log, the options and crash reports.
QString getAppDataPath(const QString& subPath);

// What the program's files in the data folder are created with (0600).
inline constexpr QFileDevice::Permissions privateFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Sets privateFilePermissions on an open file (the log, for one, is opened by QFile with 0666 & umask).
void makeFilePrivate(QFileDevice& file);

// The user's desktop folder ending in a delimiter, or empty.
QString getDesktopPath();

// Size in bytes, -1 when the file's attributes cannot be read.
qint64 getFileSize(const QString& fileName);

// The text without its first character; empty for texts shorter than two characters.
QString dropFirstChar(const QString& text);

// Folder of the running executable, ending in a delimiter.
QString getExecutableFolder();

// Full path of the running executable.
QString getExecutablePath();

// FileVersion of the running executable's version information; empty when it has none.
QString getAppVersion();

// True while a process with that id exists (one of another user's counts too). Where the system cannot
// tell, only this process counts.
bool isProcessAlive(qint64 pid);
