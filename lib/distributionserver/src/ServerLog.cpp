/*
 * Appends time-stamped lines to a size-limited file and thins out repeated ones. One mutex covers
 * the file handle, the byte count and the full flag, so a thread may write while another closes
 * the log; a write with no open file does nothing. The rate limiter has no lock and writes nothing
 * itself: its caller asks first, then logs both the line and the returned note.
 */
#include "ServerLog.h"

#include <cerrno>
#include <ctime>

#include "Tftp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace distsrv {

ServerLog::~ServerLog() { close(); }

bool ServerLog::open(const std::string& path) {
    std::lock_guard guard(lock);
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    written = 0;
    full = false;
    if (path.empty())
        return false;
    // The previous run's log is kept once; a link placed there is renamed, never followed.
    const std::string previous = path + ".1";
    // No earlier log (ENOENT) is the normal first run. After any other rename failure the old file
    // is removed, because O_EXCL below refuses a path that still exists.
    if (::rename(path.c_str(), previous.c_str()) != 0 && errno != ENOENT)
        ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600); // whatever the umask
    // From here the stream owns the descriptor and fclose() closes both; only a failed fdopen()
    // leaves it to be closed by hand.
    file = ::fdopen(fd, "a");
    if (!file) {
        ::close(fd);
        return false;
    }
    return true;
}

void ServerLog::close() {
    std::lock_guard guard(lock);
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

void ServerLog::write(const std::string& line) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm {};
    localtime_r(&secs, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // The cut comes before the escaping, so the 1024 limit counts raw bytes and the escaped text
    // may be longer.
    const std::string text = escapeControls(line.size() > 1024 ? line.substr(0, 1024) + "..." : line);
    std::lock_guard guard(lock);
    if (!file || full)
        return;
    // Room is kept for the note that ends the file.
    static constexpr uint64_t noteRoom = 128;
    // 24 is the stamp (19), the dot, three digits of milliseconds and the space; the 1 is the line
    // feed.
    const uint64_t length = 24 + text.size() + 1;
    if (written + length + noteRoom > maxBytes) {
        full = true;
        const int n = std::fprintf(file, "%s.%03d Log size limit reached, later lines are dropped\n", stamp,
                                   static_cast<int>(ms));
        written += n > 0 ? static_cast<uint64_t>(n) : 0;
    } else {
        const int n = std::fprintf(file, "%s.%03d %s\n", stamp, static_cast<int>(ms), text.c_str());
        written += n > 0 ? static_cast<uint64_t>(n) : 0;
    }
    std::fflush(file);
}

bool LineRateLimit::allow(Clock::time_point now, std::string& suppressedNote) {
    suppressedNote.clear();
    // A window starts with the first line let through, not on a clock second. With a limit of 10,
    // a burst of 25 lines passes 10 and counts 15; the next line after the second is over brings
    // "15 more not logged".
    if (inWindow == 0 || now - windowStart >= std::chrono::seconds(1)) {
        windowStart = now;
        inWindow = 0;
    }
    if (inWindow >= perSecond) {
        ++dropped;
        return false;
    }
    ++inWindow;
    suppressedNote = flush();
    return true;
}

std::string LineRateLimit::flush() {
    if (dropped == 0)
        return {};
    std::string note = std::to_string(dropped) + " more not logged";
    dropped = 0;
    return note;
}

} // namespace distsrv
