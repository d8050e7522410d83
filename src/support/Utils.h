#pragma once
// Small routines the whole program shares: per-user folders, file sizes, the program's version text.
// The routines that need widgets (fonts, message boxes) live in UtilsGui.h.

#include <QString>

// Per-user data folder plus subPath ("Harlune\\Padmist": backslashes separate levels on every
// platform), created when missing, ending in a path delimiter. Falls back to the executable's folder
// when the folder cannot be created.
QString getAppDataPath(const QString& subPath);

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
