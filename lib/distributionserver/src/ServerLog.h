#pragma once
// The library's own log file: one time-stamped line per event, appended, shared by all threads.

#include <cstdio>
#include <mutex>
#include <string>

namespace distsrv {

class ServerLog {
public:
    ServerLog() = default;
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    // Appends to path (created when missing); false when it cannot be opened (the log then stays off).
    bool open(const std::string& path);
    void close();
    void write(const std::string& line);

private:
    std::mutex lock;
    std::FILE* file = nullptr;
};

} // namespace distsrv
