#pragma once
// The support bundle: one .zip with what a support engineer asks for first (the logs, the options, the
// crash report and a description of the system), with the microphones' serial numbers and the user's
// name and home folder taken out. The window's diagnostic options and `padmist-cli support-bundle` both
// write it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What the bundle hides, and how. Serial numbers become aliases of this bundle, "SN-1", "SN-2"... in
// the order given, so one microphone keeps one name across the bundle's files; nothing in an alias comes
// from the number (a hash of it could be reversed by trying the few million numbers a maker uses). The
// home folder becomes "<home>", the user's login and real name "<user>".
class TRedactor {
public:
    TRedactor(QStringList serialNumbers, QStringList homeFolders, QStringList userNames);

    // The user of this process: $HOME, the password database's home, their canonical paths; the login
    // name, $USER, $LOGNAME, the real name and the home folder's last part.
    static TRedactor forCurrentUser(QStringList serialNumbers);

    // The alias of the index-th serial number given (from 0).
    static QString serialAlias(int index);

    // Serial numbers a text names. The program writes them in three shapes, and each is taken where it
    // stands:
    //  - the summary reply "summary=<name>,<serial>,<firmware>,...", quoted fields as the device quotes
    //    them; also when the reply came in several "Serial Recv: " log lines, whose pieces are joined
    //    (control characters decoded) before the reply lines are read;
    //  - plug-and-play ids "\VID_xxxx&PID_xxxx\<serial>";
    //  - fields named Serial, SerialNumber or "Serial Number" with ':' or '=' (JSON "serialNumber": too),
    //    and the command line's "--serial <serial>";
    //  - the command line's microphone labels, "COM<n> <serial>: ".
    static QStringList serialNumbersIn(const QString& text);

    // text with each serial number given hidden in every form the program writes it (as received, its
    // quotes doubled as in the reply, backslash-escaped, control characters as the log renders them), also
    // where a reply came in several "Serial Recv: " lines and the number is split over them.
    QString apply(const QString& text) const;

private:
    std::vector<std::pair<QString, QString>> replacements;  // every written form of each; longest first
    std::vector<std::pair<QString, QString>> receivedForms; // as the microphone sends them; longest first
    QStringList names;                                     // replaced as whole words only
};

class TSupportBundle {
public:
    TSupportBundle() = delete;

    // The files of the bundle, by name in the archive, in their order; the data folder's files that exist
    // and system.txt, not yet redacted.
    static std::vector<std::pair<QString, QByteArray>> collect();

    // The description of this computer: versions, desktop session, device rule, access to the device
    // nodes, ModemManager and the USB serial devices.
    static QString systemReport();

    // Collects, redacts and writes the bundle to path. An existing path is replaced only with replace;
    // a symbolic link there is replaced itself, never written through. False with the reason in error.
    static bool write(const QString& path, QString& error, bool replace = true);

    // Writes files as a zip archive, through a private temporary file beside path that takes its name
    // when complete. False with the reason in error.
    static bool writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& files,
                         QString& error, bool replace = true);
};
