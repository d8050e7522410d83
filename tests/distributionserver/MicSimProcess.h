#pragma once
// The simulated microphone as a child process, and the bus and line helpers that tests and benchmarks
// of the flashing library use with it.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

// The simulator as a child process, ended by SIGTERM (which unplugs it).
class Simulator {
public:
    explicit Simulator(std::string executable) : exe(std::move(executable)) {}

    bool start(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        std::vector<std::string> all{exe};
        all.insert(all.end(), args.begin(), args.end());
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        storage = std::move(all);
        return posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
    }
    ~Simulator() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }

private:
    std::string exe;
    pid_t pid = -1;
    std::vector<std::string> storage;
};

// DevicePath of a bus file, when the device is plugged in.
inline std::optional<std::string> devicePath(const std::filesystem::path& devFile) {
    std::ifstream in(devFile);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("DevicePath=", 0) == 0)
            return line.substr(11);
    return std::nullopt;
}

template <typename F>
bool waitFor(F condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

inline int openRaw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        termios tio {};
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

// Sends "uload <file>\r" to the microphone of devFile and waits until it has left the bus and come
// back as its loader.
inline bool sendUloadAndWaitForLoader(const std::filesystem::path& devFile, const std::string& file) {
    const auto path = devicePath(devFile);
    if (!path)
        return false;
    const int fd = openRaw(*path);
    if (fd < 0)
        return false;
    const std::string command = "uload " + file + "\r";
    const bool sent = write(fd, command.data(), command.size()) == static_cast<ssize_t>(command.size());
    // The port stays open until the microphone leaves: a closed port's data is not delivered.
    const bool left = sent && waitFor([&] { return !std::filesystem::exists(devFile); }, std::chrono::seconds(5));
    close(fd);
    return left && waitFor([&] { return devicePath(devFile).has_value(); }, std::chrono::seconds(10));
}

} // namespace testing_support
