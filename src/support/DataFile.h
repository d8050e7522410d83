#pragma once
// The one way into the program's data folder. Root may run the program with another user's HOME, so
// nothing there is trusted: the folder must be the effective user's and closed to group and others,
// names are opened relative to the folder's descriptor without following links, and a new content takes
// its name in one rename, so a link planted at a name is neither written through nor silently replaced.
// Qt Core only; without POSIX calls (Windows) the same interface falls back to plain Qt.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

class TDataFolder {
public:
    // The folder at path (created 0700 when missing). Refused (isOpen() false, errorString() naming the
    // folder and the fix) when it is a link, not a folder, another user's or writable by group or others.
    explicit TDataFolder(const QString& path);
    // The program's per-user data folder, TUpdateCheck::dataFolder().
    static TDataFolder appData();
    // A folder the user named (an export's or --output's): links on the way are the user's choice and
    // its owner is not checked, but names in it are still opened without following links.
    static TDataFolder chosen(const QString& path);

    bool isOpen() const { return handle != nullptr; }
    const QString& errorString() const { return error; }
    // Ends in '/'.
    const QString& path() const { return folderPath; }
    QString filePath(const QString& name) const { return folderPath + name; }

    // Opens the plain name for ReadOnly or ReadWrite (created 0600 when missing, never truncated here;
    // Truncate in mode empties it once it passed the checks). Refused with the reason in error when it is
    // a link (dangling too), not a regular file or another user's.
    bool openFile(const QString& name, QIODevice::OpenMode mode, QFile& file, QString& error) const;
    // Reads the whole file through openFile; false with the reason, exists false when it is absent.
    bool readFile(const QString& name, QByteArray& content, bool& exists, QString& error) const;
    // lstat check before a file is read into a bundle or handed to a library that opens it by name:
    // true when name is absent (exists false) or a regular file of the effective user's.
    bool checkRegular(const QString& name, bool& exists, QString& error) const;
    // Replaces name by content in one rename (see TAtomicFile).
    bool writeFile(const QString& name, const QByteArray& content, QString& error) const;
    // Removes name itself (a link, not its target); true when it is gone.
    bool remove(const QString& name) const;

private:
    friend class TAtomicFile;
    TDataFolder() = default;
    void openFolder(const QString& path, bool checkOwner);

    struct THandle;
    std::shared_ptr<THandle> handle; // the folder's descriptor, shared by the files written into it
    QString folderPath;
    QString error;
};

// A new content for a name: written to a fresh private file (0600, O_EXCL) beside it and renamed over
// the name on commit, so a reader never sees half a file and a failed write leaves the old one. A link
// at the name is refused at commit, not replaced.
class TAtomicFile {
public:
    TAtomicFile(TDataFolder folder, const QString& name);
    // A path the user chose: its folder through TDataFolder::chosen.
    explicit TAtomicFile(const QString& path);
    ~TAtomicFile(); // removes the temporary file unless committed
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    bool open();
    // The open temporary file; write through it.
    QFile& device() { return file; }
    bool write(const QByteArray& data);
    // Permissions other than 0600 (a file a web server serves).
    bool setPermissions(QFileDevice::Permissions permissions);
    bool commit();
    void cancel();
    // The reason of the last failure: the folder's refusal, the system's message, or the link refused.
    QString errorString() const;
    QString fileName() const { return folder.filePath(name); }

private:
    TDataFolder folder;
    QString name;
    QFile file;
    QString tempName;
    QString error;
    bool committed = false;
};
