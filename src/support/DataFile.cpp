/*
 * Opens, reads, checks, replaces and removes files by plain name inside one folder. openFolder
 * vets the folder and keeps it as a shared handle; on Unix later calls act relative to that
 * descriptor, so moving the folder does not redirect them. openChecked is the common gate for
 * opening a target name there, while TAtomicFile makes its own temporary file and renames it. An
 * atomic write runs open(), the writes, an optional setPermissions(), then commit(); cancel()
 * undoes what was not committed. A refused folder keeps its reason and hands it to the later calls
 * that report errors.
 */
#include "DataFile.h"

#include "Utils.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Owns the folder's descriptor. Copies of a TDataFolder share one THandle, so the descriptor
// closes when the last copy, including the one inside a TAtomicFile, is gone. Outside Unix it is
// empty, and only its presence counts as the sign that the folder was accepted.
struct TDataFolder::THandle {
#ifdef Q_OS_UNIX
    int fd = -1;
    ~THandle() {
        if (fd >= 0)
            ::close(fd);
    }
#endif
};

namespace {

// Strips trailing separators but keeps a lone one: "/a/b//" becomes "/a/b" and "/" stays.
// openFolder depends on this, because with a slash at the end open() would resolve a link in the
// last component in spite of O_NOFOLLOW.
QString withoutDelimiter(QString path) {
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// Only names directly in the folder: a separator or a dot name would leave it.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

#ifdef Q_OS_UNIX
QString systemError(int code) {
    return qt_error_string(code);
}

// Opens name under dirFd without following a link and checks what it opened; -1 with error and code
// (the errno, or 0 for a refusal of ours).
int openChecked(int dirFd, const QString& path, const QString& name, QIODevice::OpenMode mode, QString& error,
                int& code) {
    code = 0;
    if (!isPlainName(name)) {
        error = path + QStringLiteral(": not a plain file name");
        return -1;
    }
    // O_NONBLOCK: a fifo planted at the name must not hang the open.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    // O_TRUNC is not among the flags: the file is emptied by ftruncate after the type and owner
    // checks, so a refused file keeps its content.
    if (mode & QIODevice::WriteOnly)
        flags |= ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) | O_CREAT;
    else
        flags |= O_RDONLY;
    const int fd = ::openat(dirFd, QFile::encodeName(name).constData(), flags, 0600);
    if (fd < 0) {
        // errno is saved before any string is built, since that work may change it. readFile needs
        // the number as well as the text.
        code = errno;
        error = code == ELOOP ? QString(path + QStringLiteral(" is a symbolic link; it is not followed"))
                              : QString(path + QStringLiteral(": ") + systemError(code));
        return -1;
    }
    // The checks look at the descriptor, not the name, so they describe the very file that was
    // opened even if the name changes meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        code = errno;
        error = path + QStringLiteral(": ") + systemError(code);
    } else if (!S_ISREG(st.st_mode)) {
        error = path + QStringLiteral(" is not a regular file");
    } else if (st.st_uid != ::geteuid()) {
        error = path + QStringLiteral(" belongs to another user (uid %1)").arg(st.st_uid);
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
               ((mode & QIODevice::Truncate) && ::ftruncate(fd, 0) != 0) ||
               // A file an earlier version left readable by others becomes private once we write it.
               ((mode & QIODevice::WriteOnly) && (st.st_mode & 077) != 0 &&
                ::fchmod(fd, st.st_mode & 0700) != 0)) {
        // The chain above stops at the first call that fails, so errno belongs to that one. For
        // the mode step, 0644 & 077 is 044, not zero, so fchmod sets 0644 & 0700, which is 0600.
        code = errno;
        error = path + QStringLiteral(": ") + systemError(code);
    } else {
        // The caller owns the descriptor from here; the other branches fall through to the close
        // below.
        return fd;
    }
    ::close(fd);
    return -1;
}
#endif

} // namespace

TDataFolder::TDataFolder(const QString& path) {
    openFolder(path, true);
}

TDataFolder TDataFolder::appData() {
    return TDataFolder(getAppDataPath(QStringLiteral("Harlune\\Padmist")));
}

// With checkOwner false, openFolder follows links, accepts another owner or group write access,
// and does not create a missing folder.
TDataFolder TDataFolder::chosen(const QString& path) {
    TDataFolder folder;
    folder.openFolder(path, false);
    return folder;
}

void TDataFolder::openFolder(const QString& path, bool checkOwner) {
    const QString bare = withoutDelimiter(QDir::fromNativeSeparators(path));
    // bare goes to the system calls and messages, folderPath is the prefix for filePath(). The
    // root is already "/" and gets no second slash.
    folderPath = bare.endsWith(QLatin1Char('/')) ? bare : bare + QLatin1Char('/');
#ifdef Q_OS_UNIX
    const QByteArray encoded = QFile::encodeName(bare);
    // The folder itself is never taken through a link; links above it are the user's own layout.
    const int nofollow = checkOwner ? O_NOFOLLOW : 0;
    int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | nofollow);
    // Only the last level is created, so with a missing parent mkdir fails and its errno reaches
    // the message below. A new folder is opened again and passes the same checks as an old one.
    if (fd < 0 && errno == ENOENT && checkOwner && ::mkdir(encoded.constData(), 0700) == 0)
        fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int code = errno;
        // Systems differ in whether a link opened with O_DIRECTORY and O_NOFOLLOW gives ELOOP or
        // ENOTDIR, hence both.
        error = checkOwner && (code == ELOOP || code == ENOTDIR)
                    ? QStringLiteral("The data folder %1 is a symbolic link or not a folder; fix: remove it")
                          .arg(bare)
                    : QStringLiteral("The folder %1 cannot be opened: %2").arg(bare, systemError(code));
        return;
    }
    // The local handle takes the descriptor before the checks, so each early return below closes
    // it through ~THandle. The member is set only after the last check, which keeps isOpen() false
    // for a refused folder.
    auto opened = std::make_shared<THandle>();
    opened->fd = fd;
    if (checkOwner) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            error = QStringLiteral("The folder %1 cannot be opened: %2").arg(bare, systemError(errno));
            return;
        }
        // As OpenSSH does with its key folders: whoever else can write here can plant what we read.
        if (st.st_uid != ::geteuid()) {
            error = QStringLiteral("The data folder %1 is owned by another user (uid %2); fix: chown %3 %1 "
                                   "and chmod go-w %1, or remove it")
                        .arg(bare)
                        .arg(st.st_uid)
                        .arg(::geteuid());
            return;
        }
        // Only write access counts: 0755 passes, while 0775 & 022 gives 020 and is refused, with
        // the mode shown as "0775".
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            error = QStringLiteral("The data folder %1 is writable by group or others (mode %2); fix: chmod "
                                   "go-w %1, or remove it")
                        .arg(bare)
                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
            return;
        }
    }
    handle = std::move(opened);
#else
    if (checkOwner && QFileInfo(bare).isSymLink()) {
        error =
            QStringLiteral("The data folder %1 is a symbolic link or not a folder; fix: remove it").arg(bare);
        return;
    }
    if (!QFileInfo(bare).isDir() && !(checkOwner && QDir().mkpath(bare))) {
        error = QStringLiteral("The folder %1 cannot be opened").arg(bare);
        return;
    }
    handle = std::make_shared<THandle>();
#endif
}

bool TDataFolder::openFile(const QString& name, QIODevice::OpenMode mode, QFile& file,
                           QString& errorOut) const {
    if (!isOpen()) {
        errorOut = error;
        return false;
    }
#ifdef Q_OS_UNIX
    int code = 0;
    const int fd = openChecked(handle->fd, filePath(name), name, mode, errorOut, code);
    if (fd < 0)
        return false;
    file.setFileName(filePath(name)); // for messages only: the descriptor is what is used
    // openChecked has already emptied the file if asked, so Truncate must not reach Qt again. On
    // success file owns the descriptor and closes it; on failure it is still ours to close.
    if (!file.open(fd, mode & ~(QIODevice::Truncate | QIODevice::NewOnly | QIODevice::ExistingOnly),
                   QFileDevice::AutoCloseHandle)) {
        errorOut = filePath(name) + QStringLiteral(": ") + file.errorString();
        ::close(fd);
        return false;
    }
    return true;
#else
    if (!isPlainName(name) || QFileInfo(filePath(name)).isSymLink()) {
        errorOut = filePath(name) + QStringLiteral(" is a symbolic link; it is not followed");
        return false;
    }
    file.setFileName(filePath(name));
    if (!file.open(mode)) {
        errorOut = filePath(name) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
#endif
}

// An absent file is a success with exists false, and an empty one a success with exists true, so
// callers must test exists and not the size of content.
bool TDataFolder::readFile(const QString& name, QByteArray& content, bool& exists, QString& errorOut) const {
    exists = false;
    content.clear();
    if (!isOpen()) {
        errorOut = error;
        return false;
    }
#ifdef Q_OS_UNIX
    int code = 0;
    // Calls openChecked rather than openFile because the errno is needed: ENOENT is turned into
    // success and its message cleared.
    const int fd = openChecked(handle->fd, filePath(name), name, QIODevice::ReadOnly, errorOut, code);
    if (fd < 0) {
        if (code == ENOENT) {
            errorOut.clear();
            return true;
        }
        // Something may be there but was refused or unreadable; exists keeps a caller from taking
        // it for a missing file.
        exists = true;
        return false;
    }
    exists = true;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errorOut = filePath(name) + QStringLiteral(": ") + file.errorString();
        return false;
    }
#else
    // QFileInfo::exists follows links and is false for a dangling one, so the second test sends
    // such a link on to openFile, which refuses it.
    if (!QFileInfo::exists(filePath(name)) && !QFileInfo(filePath(name)).isSymLink())
        return true;
    exists = true;
    QFile file;
    if (!openFile(name, QIODevice::ReadOnly, file, errorOut))
        return false;
#endif
    // readAll returns whatever it got before an error, so only error() shows that the content is
    // incomplete.
    content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errorOut = filePath(name) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool TDataFolder::checkRegular(const QString& name, bool& exists, QString& errorOut) const {
    exists = false;
    if (!isOpen()) {
        errorOut = error;
        return false;
    }
    if (!isPlainName(name)) {
        errorOut = filePath(name) + QStringLiteral(": not a plain file name");
        return false;
    }
#ifdef Q_OS_UNIX
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW describes the link itself; without it the S_ISLNK test below could not
    // succeed and the target would be judged instead. Nothing is opened, so no read permission is
    // needed and a fifo cannot block.
    if (::fstatat(handle->fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        errorOut = filePath(name) + QStringLiteral(": ") + systemError(errno);
        exists = true;
        return false;
    }
    exists = true;
    if (S_ISLNK(st.st_mode)) {
        errorOut = filePath(name) + QStringLiteral(" is a symbolic link; it is not followed");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errorOut = filePath(name) + QStringLiteral(" is not a regular file");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        errorOut = filePath(name) + QStringLiteral(" belongs to another user (uid %1)").arg(st.st_uid);
        return false;
    }
    return true;
#else
    const QFileInfo info(filePath(name));
    exists = info.exists() || info.isSymLink();
    if (!exists)
        return true;
    if (info.isSymLink() || !info.isFile()) {
        errorOut = filePath(name) + QStringLiteral(" is not a regular file");
        return false;
    }
    return true;
#endif
}

bool TDataFolder::writeFile(const QString& name, const QByteArray& content, QString& errorOut) const {
    // The steps stop at the first that fails, and its reason is copied out before the destructor
    // runs cancel().
    TAtomicFile file(*this, name);
    if (!file.open() || !file.write(content) || !file.commit()) {
        errorOut = file.errorString();
        return false;
    }
    return true;
}

bool TDataFolder::remove(const QString& name) const {
    if (!isOpen() || !isPlainName(name))
        return false;
#ifdef Q_OS_UNIX
    // With flag 0 unlinkat does not remove a directory. ENOENT counts as success, so removing a
    // name twice is no failure.
    return ::unlinkat(handle->fd, QFile::encodeName(name).constData(), 0) == 0 || errno == ENOENT;
#else
    return QFile::remove(filePath(name)) || !QFileInfo::exists(filePath(name));
#endif
}

TAtomicFile::TAtomicFile(TDataFolder folderIn, const QString& nameIn)
    : folder(std::move(folderIn)), name(nameIn) {}

// "/tmp/out/a.txt" gives the folder "/tmp/out" and the name "a.txt". A path ending in a slash
// gives an empty name, which open() refuses, as it does a folder that could not be opened.
TAtomicFile::TAtomicFile(const QString& path)
    : folder(TDataFolder::chosen(QFileInfo(path).absolutePath())), name(QFileInfo(path).fileName()) {}

TAtomicFile::~TAtomicFile() {
    cancel();
}

bool TAtomicFile::open() {
    if (!folder.isOpen()) {
        error = folder.errorString();
        return false;
    }
    if (!isPlainName(name)) {
        error = fileName() + QStringLiteral(": not a plain file name");
        return false;
    }
#ifdef Q_OS_UNIX
    // With the name "a.txt" and the random number 35 the candidate is ".a.txt.z". O_EXCL fails on
    // a name already taken, even by a link, and only then is another number tried. Staying in the
    // same folder keeps the later rename within one file system.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QLatin1Char('.') + name + QLatin1Char('.') +
                                  QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::openat(folder.handle->fd, QFile::encodeName(candidate).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = fileName() + QStringLiteral(": ") + systemError(errno);
            return false;
        }
        // tempName is not set yet, so cancel() would not find this file; it has to be closed and
        // unlinked here.
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlinkat(folder.handle->fd, QFile::encodeName(candidate).constData(), 0);
            error = fileName() + QStringLiteral(": ") + file.errorString();
            return false;
        }
        // Set only once the file is open, so cancel() removes nothing but a file this object made.
        tempName = candidate;
        return true;
    }
    error = fileName() + QStringLiteral(": no free temporary name");
    return false;
#else
    file.setFileName(folder.filePath(QLatin1Char('.') + name + QStringLiteral(".tmp")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    makeFilePrivate(file);
    tempName = QLatin1Char('.') + name + QStringLiteral(".tmp");
    return true;
#endif
}

// Works only between open() and commit(). The mode is put on the temporary file, so the final name
// appears with it already in place.
bool TAtomicFile::setPermissions(QFileDevice::Permissions permissions) {
    if (!file.isOpen())
        return false;
#ifdef Q_OS_UNIX
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH}};
    // Qt's flags have other values than the mode bits, so each is translated: read and write for
    // the owner plus read for group and others gives 0644. fchmod ignores the umask.
    for (const auto& [permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    if (::fchmod(file.handle(), mode) != 0) {
        error = fileName() + QStringLiteral(": ") + systemError(errno);
        return false;
    }
    return true;
#else
    return file.setPermissions(permissions);
#endif
}

bool TAtomicFile::commit() {
    if (!file.isOpen() || tempName.isEmpty()) {
        // A reason left by a failed open() is kept rather than covered by the general message.
        if (error.isEmpty())
            error = fileName() + QStringLiteral(": not open");
        return false;
    }
    // Writes are buffered, so a full disk may show only at this flush. The message is built before
    // cancel(), because closing the file can reset its error.
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        error = fileName() + QStringLiteral(": ") + file.errorString();
        cancel();
        return false;
    }
#ifdef Q_OS_UNIX
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name on an incomplete file.
    if (::fsync(file.handle()) != 0) {
        error = fileName() + QStringLiteral(": ") + systemError(errno);
        cancel();
        return false;
    }
    file.close();
    const QByteArray finalName = QFile::encodeName(name);
    // rename would replace a link harmlessly, but a link someone planted here is a sign to stop and say so.
    struct stat st {};
    if (::fstatat(folder.handle->fd, finalName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode)) {
        error = fileName() + QStringLiteral(" is a symbolic link; it was not replaced");
        cancel();
        return false;
    }
    if (::renameat(folder.handle->fd, QFile::encodeName(tempName).constData(), folder.handle->fd,
                   finalName.constData()) != 0) {
        error = fileName() + QStringLiteral(": ") + systemError(errno);
        cancel();
        return false;
    }
    ::fsync(folder.handle->fd); // the new name survives a power cut
#else
    file.close();
    if (QFileInfo(fileName()).isSymLink()) {
        error = fileName() + QStringLiteral(" is a symbolic link; it was not replaced");
        cancel();
        return false;
    }
    QFile::remove(fileName());
    if (!QFile::rename(folder.filePath(tempName), fileName())) {
        error = fileName() + QStringLiteral(": the new content could not take its name");
        cancel();
        return false;
    }
#endif
    // The temporary name no longer exists, so the destructor's cancel() has nothing to remove. A
    // second commit() fails because the file is closed.
    tempName.clear();
    committed = true;
    return true;
}

// May be called repeatedly and in any state. The error is left alone, so commit() can set its
// reason first and then clean up.
void TAtomicFile::cancel() {
    file.close();
    if (tempName.isEmpty() || committed)
        return;
    folder.remove(tempName);
    tempName.clear();
}

bool TAtomicFile::write(const QByteArray& data) {
    // A short write is a failure too, and an unopened file returns -1, which matches no size. Only
    // the first reason is kept.
    if (file.write(data) == data.size())
        return true;
    if (error.isEmpty())
        error = fileName() + QStringLiteral(": ") + file.errorString();
    return false;
}

QString TAtomicFile::errorString() const {
    // Covers callers that write through device(), whose failures never pass through write().
    if (error.isEmpty() && file.error() != QFileDevice::NoError)
        return fileName() + QStringLiteral(": ") + file.errorString();
    return error;
}
