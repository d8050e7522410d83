#include "ServerLog.h"

#include <chrono>
#include <ctime>

namespace distsrv {

ServerLog::~ServerLog() { close(); }

bool ServerLog::open(const std::string& path) {
    std::lock_guard guard(lock);
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    if (path.empty())
        return false;
    file = std::fopen(path.c_str(), "ae");
    return file != nullptr;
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
    std::lock_guard guard(lock);
    if (!file)
        return;
    std::fprintf(file, "%s.%03d %s\n", stamp, static_cast<int>(ms), line.c_str());
    std::fflush(file);
}

} // namespace distsrv
