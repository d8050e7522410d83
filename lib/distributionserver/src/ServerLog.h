#pragma once
// The library's own log file: one time-stamped line per event, shared by all threads. Each open
// starts a new file and keeps the previous one as "<path>.1"; the file is private to its user and
// never grows past a size limit, so a chattering line cannot fill the disk.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace distsrv {

class ServerLog {
public:
    static constexpr uint64_t defaultMaxBytes = 1024 * 1024 - 4096; // stays below 1 MiB, note included

    explicit ServerLog(uint64_t maxBytes = defaultMaxBytes) : maxBytes(maxBytes) {}
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    // Renames an existing path to path + ".1" (replacing that) and creates path afresh, readable by its
    // owner only; false when it cannot be created (the log then stays off).
    bool open(const std::string& path);
    void close();
    // Writes one line; control characters in it are shown as \xNN, so no text can forge a line. Once
    // the limit is reached a last line says so and later lines are dropped.
    void write(const std::string& line);

private:
    std::mutex lock;
    std::FILE* file = nullptr;
    uint64_t maxBytes;
    uint64_t written = 0;
    bool full = false;
};

// Lets through at most `perSecond` lines of one kind each second and counts the rest; the count is
// reported with the next line let through, or by flush.
class LineRateLimit {
public:
    using Clock = std::chrono::steady_clock;
    explicit LineRateLimit(int perSecond = 10) : perSecond(perSecond) {}

    // True when a line may be written now. suppressedNote is set to the text reporting the lines
    // dropped before this one ("N more ... dropped"), or cleared when there is nothing to report.
    bool allow(Clock::time_point now, std::string& suppressedNote);
    // The note for lines dropped and not yet reported; empty when there are none.
    std::string flush();

private:
    int perSecond;
    Clock::time_point windowStart{};
    int inWindow = 0;
    uint64_t dropped = 0;
};

} // namespace distsrv
