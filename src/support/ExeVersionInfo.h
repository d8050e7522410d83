#pragma once
// Reads the version strings that the build embeds in an executable (padmist_embed_version_info in
// cmake/VersionInfo.cmake): a version resource on Windows, the "padmist_version" section of an ELF
// file elsewhere.

#include <QString>

class TFileVersionInfo {
public:
    // Reads the running executable's own version information.
    TFileVersionInfo();

    // (Re)reads every string field from ExecutableFile. A file without version information, or one
    // that cannot be read, leaves them all empty.
    void FindFileVersionInfo();

    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTradeMarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString ExecutableFile;
    // The first translation as eight upper-case hex digits: language id, then code page.
    QString CountryCode;

    // Reads another executable's version information.
    static TFileVersionInfo fromFile(const QString& fileName);

private:
    struct FromFile {};
    TFileVersionInfo(FromFile, const QString& fileName);
    void loadFromFile(const QString& fileName);
};
