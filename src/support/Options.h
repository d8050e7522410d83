#pragma once
// The settings that outlive a run: options.ini in the per-user data folder, read after the system-wide
// options.ini files (Harlune/Padmist/options.ini in each folder of XDG_CONFIG_DIRS, /etc/xdg when unset)
// that IT staff use to give every user of a computer the same update server. A system file's
// [Locked] section names the keys ("harluneServerURL=1") that the user's file cannot change.

#include <QString>
#include <QStringList>

#include <stdexcept>

// Raised by TOptions::save when the file cannot be written; what() is "Unable to write to <path>".
class EOptionsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TOptions {
public:
    // Base address of the update web service when options.ini names none. The request paths are
    // appended to it directly, so it ends with "/".
    static const QString defaultHarluneServerURL;

    // Loads options.ini at once; a missing or unreadable file gives the defaults.
    TOptions();

    // Writes lastUpdateFileName and the whole "Logging" section; every other line stays as it was.
    // The file is replaced in one step, so it is never left half written. Throws EOptionsWriteError.
    void save();

    // Full path of options.ini, composed anew for every load and save.
    static QString fileName();
    // The system-wide options.ini files, most important first (the order of XDG_CONFIG_DIRS), whether
    // or not they exist. Empty on Windows.
    static QStringList systemFileNames();

    QString lastUpdateFileName;
    // Assigned only while loading, before any worker thread starts; never written back.
    QString harluneServerURL;
    // [General] allowPlainHttp=1: an http:// update server beyond this computer is used (a school's
    // mirror without TLS); otherwise only https:// is.
    bool allowPlainHttp = false;
    // [General] allowRedirectToOtherHost=1: the update server may send the program on to another host.
    bool allowRedirectToOtherHost = false;
    // The [General] keys a system file locked, as they are spelt in the section "General"; the user's
    // file is not read for them.
    QStringList lockedKeys;

private:
    void load();
    void readLogging(const class TIniFile& ini);
    void writeLogging(class TIniFile& ini) const;
};

// The program's one options object, created by the main window; nullptr before that and after it
// is gone.
TOptions* options();
void setOptions(TOptions* instance);
