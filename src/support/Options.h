#pragma once
// The settings that outlive a run: options.ini in the per-user data folder.

#include <QString>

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

    QString lastUpdateFileName;
    // Assigned only while loading, before any worker thread starts; never written back.
    QString harluneServerURL;
    // [General] allowPlainHttp=1: an http:// update server beyond this computer is used (a school's
    // mirror without TLS); otherwise only https:// is.
    bool allowPlainHttp = false;
    // [General] allowRedirectToOtherHost=1: the update server may send the program on to another host.
    bool allowRedirectToOtherHost = false;

private:
    void load();
    void readLogging(const class TIniFile& ini);
    void writeLogging(class TIniFile& ini) const;
};

// The program's one options object, created by the main window; nullptr before that and after it
// is gone.
TOptions* options();
void setOptions(TOptions* instance);
