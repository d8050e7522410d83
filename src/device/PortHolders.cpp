#include "PortHolders.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#endif

#ifdef Q_OS_LINUX
namespace {

// The entries of a folder, without "." and "..". Plain readdir: nothing is followed or examined.
std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return names; // gone, or not ours to look into
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

std::string linkTarget(const std::string& path) {
    char buffer[4096];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

} // namespace
#endif

std::vector<TPortHolder> findPortHolders(const QString& devicePath) {
    std::vector<TPortHolder> holders;
    if (devicePath.isEmpty())
        return holders; // an unreadable link reads as empty too: it would name every process
#ifdef Q_OS_LINUX
    // A descriptor's link names the node as it was opened; the port may have been named through a
    // symbolic link (/dev/serial/by-id/...), so both spellings count.
    std::vector<std::string> names{QFile::encodeName(devicePath).toStdString()};
    const QString canonical = QFileInfo(devicePath).canonicalFilePath();
    if (!canonical.isEmpty() && canonical != devicePath)
        names.push_back(QFile::encodeName(canonical).toStdString());
    const long self = static_cast<long>(::getpid());
    for (const std::string& entry : folderEntries("/proc")) {
        char* end = nullptr;
        const long pid = std::strtol(entry.c_str(), &end, 10);
        if (entry.empty() || *end != '\0' || pid == self)
            continue;
        const std::string base = "/proc/" + entry;
        // Only the links are read: following them could wait on a file system that does not answer.
        const auto fds = folderEntries(base + "/fd");
        const bool holds = std::any_of(fds.begin(), fds.end(), [&](const std::string& fd) {
            const std::string target = linkTarget(base + "/fd/" + fd);
            return std::find(names.begin(), names.end(), target) != names.end();
        });
        if (!holds)
            continue;
        QFile comm(QString::fromStdString(base + "/comm"));
        QString name;
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        holders.push_back({pid, name.isEmpty() ? QStringLiteral("?") : name});
    }
    std::sort(holders.begin(), holders.end(),
              [](const TPortHolder& a, const TPortHolder& b) { return a.processId < b.processId; });
#else
    (void)devicePath;
#endif
    return holders;
}

QString describePortHolders(const std::vector<TPortHolder>& holders) {
    QStringList parts;
    for (const TPortHolder& holder : holders)
        parts.append(holder.name + QStringLiteral(" (process ") + QString::number(holder.processId) + u')');
    return parts.join(QStringLiteral(", "));
}
