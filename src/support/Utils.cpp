/*
 * Finds the program's own file and its per-user folders, and answers small questions about files,
 * versions and processes. getAppDataPath picks a platform root, creates the missing levels below
 * it, tightens the last one and returns it with a trailing delimiter. If the root or a level is
 * unavailable it falls back to the executable's folder, which in turn falls back to the current
 * directory. Failures are reported through return values such as an empty string, -1 or false.
 */
#include "Utils.h"

#include "ExeVersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif

#ifdef Q_OS_LINUX
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <shlobj.h>
#include <userenv.h>
#include <windows.h>
#endif

namespace {

QString withDelimiter(QString path) {
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QDir::separator()))
        path += QLatin1Char('/');
    return path;
}

#ifdef Q_OS_WIN
QString knownFolder(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, buffer)))
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer));
}
#endif

// The folder below which the program keeps its per-user data.
QString userDataRoot() {
#ifdef Q_OS_WIN
    DWORD flags = 0;
    // With a roaming profile the data goes to the folder that follows the user between computers,
    // otherwise to the local one. A failed query counts as not roaming.
    const bool roaming = GetProfileType(&flags) && (flags & PT_ROAMING);
    return knownFolder(roaming ? CSIDL_APPDATA : CSIDL_LOCAL_APPDATA);
#else
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one, since it would make the data folder
    // depend on the current directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = QDir::homePath();
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.local/share");
    }
    if (!QDir().mkpath(base))
        return {};
    return base;
#endif
}

} // namespace

QString getExecutablePath() {
#if defined(Q_OS_LINUX)
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the text is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n > 0)
        return QString::fromLocal8Bit(buffer, n);
    return {};
#elif defined(Q_OS_WIN)
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, static_cast<int>(n)));
#else
    return {};
#endif
}

QString getExecutableFolder() {
    const QString exe = getExecutablePath();
    if (exe.isEmpty())
        return withDelimiter(QDir::currentPath());
    return withDelimiter(QFileInfo(exe).absolutePath());
}

namespace {
constexpr QFileDevice::Permissions privateFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates the missing levels of path below root, each private to the user.
bool makePrivatePath(const QString& root, const QStringList& levels) {
    QString path = root;
    for (const QString& level : levels) {
        path = withDelimiter(path) + level;
        if (QFileInfo(path).isDir())
            continue;
        // Another process may create the folder between the check above and this call; mkdir then
        // fails, but a folder that exists now still counts as success.
        if (!QDir().mkdir(path, privateFolderPermissions) && !QFileInfo(path).isDir())
            return false;
    }
    return true;
}

// A data folder that an earlier version left readable by others becomes private; a folder owned by
// someone else is not touched.
void tightenFolder(const QString& path) {
#ifdef Q_OS_UNIX
    // lstat does not follow a symbolic link, so a link in the folder's place fails the S_ISDIR
    // test and its target keeps its mode. The mask only removes rights: 0755 becomes 0700, and
    // 0500 would stay as it is.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(name.constData(), st.st_mode & S_IRWXU);
#else
    (void)path;
#endif
}
} // namespace

QString getAppDataPath(const QString& subPath) {
    const QString root = userDataRoot();
    if (root.isEmpty())
        return getExecutableFolder();
    // "Harlune\\Padmist" gives the levels Harlune and Padmist, joined below the root as
    // Harlune/Padmist. Empty parts are skipped, so doubled or trailing separators add no level.
    const QStringList levels = subPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    const QString path = withDelimiter(root) + levels.join(QLatin1Char('/'));
    if (!makePrivatePath(root, levels))
        return getExecutableFolder();
    // With an empty subPath the path is the root that other programs share, so its mode is left
    // alone.
    if (!levels.isEmpty())
        tightenFolder(path);
    return withDelimiter(path);
}

void makeFilePrivate(QFileDevice& file) { file.setPermissions(privateFilePermissions); }

QString getDesktopPath() {
#ifdef Q_OS_WIN
    const QString desktop = knownFolder(CSIDL_DESKTOPDIRECTORY);
#else
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
#endif
    if (desktop.isEmpty())
        return {};
    return withDelimiter(desktop);
}

qint64 getFileSize(const QString& fileName) {
    std::error_code ec;
    // The overload with an error code reports a missing file through ec instead of throwing.
    const auto size = std::filesystem::file_size(std::filesystem::path(fileName.toStdU16String()), ec);
    if (ec)
        return -1;
    return static_cast<qint64>(size);
}

QString dropFirstChar(const QString& text) {
    if (text.size() < 2)
        return {};
    return text.mid(1);
}

QString getAppVersion() {
    // Read from the program file once: the window title, the log and the update check all ask for it.
    static const QString version = TFileVersionInfo().FileVersion;
    return version;
}

bool isProcessAlive(qint64 pid) {
    if (pid <= 0)
        return false;
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means it exists but
    // belongs to someone this user may not signal.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#else
    return pid == QCoreApplication::applicationPid();
#endif
}
