/*
 * Turns raw return addresses into report lines in three steps. Each address is first matched to
 * its loaded module with dladdr1, which gives the offset and perhaps an exported symbol. The
 * offsets are then grouped by module, and addr2line runs as a child process once per group, its
 * output read through a pipe. Last, the lines are put together in the original frame order, with
 * the best name found for each. One deadline covers all the child processes, and a failed lookup
 * costs only names: module and offset are still printed.
 */
#include "StackSymbols.h"

#ifdef __linux__
#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace StackSymbols {
namespace {

struct TFrame {
    std::string module;   // the module's file
    uintptr_t offset = 0; // address in the module's own numbering (what addr2line takes)
    std::string dynamicName;
    uintptr_t fromSymbol = 0;
    std::string resolved; // "function at file:line" lines from addr2line
};

// Room for "0x", two digits per byte and the terminating null: 19 characters for an 8-byte
// address.
std::string hex(uintptr_t value) {
    char buffer[2 + 2 * sizeof value + 1];
    std::snprintf(buffer, sizeof buffer, "0x%jx", static_cast<uintmax_t>(value));
    return buffer;
}

// __cxa_demangle allocates its result with malloc, hence the free(), which accepts null too. A
// name it cannot decode, such as that of a plain C function, is returned as it is.
std::string demangled(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && text ? text : name;
    std::free(text);
    return out;
}

// readlink does not terminate its result, so the string is built from the returned length. On
// failure the path is empty.
std::string executablePath() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// addr2line's pretty output for the offsets, one entry per offset (its inlined-by lines included); empty
// when addr2line is not there, fails or takes too long.
std::vector<std::string> addr2line(const std::string& module, const std::vector<uintptr_t>& offsets,
                                   std::chrono::steady_clock::time_point deadline) {
    std::vector<std::string> args{"addr2line", "-C", "-f", "-i", "-p", "-e", module};
    for (uintptr_t offset : offsets)
        args.push_back(hex(offset));
    // These pointers refer to the strings in args, so they are collected only once args is
    // complete: growing it later could move the strings. Building the array before the fork also
    // spares the child any allocation, which could deadlock on a lock held by another thread at
    // that moment.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Close-on-exec removes both pipe ends from addr2line, while the copy that dup2 makes as its
    // standard output stays open. The parent must close its own write end too, or the read would
    // never see end of file.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    bool complete = false;
    // A failed fork gives -1 and skips the loop. Time left is recomputed on each pass, so output
    // arriving in small pieces cannot extend the deadline.
    while (child > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{out[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&entry, 1, int(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            // Only end of file counts as complete. A timeout or a read error leaves this false,
            // and the child is then killed so that the waitpid below does not wait for it to
            // finish by itself.
            complete = n == 0;
            break;
        }
        text.append(buffer, size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    if (child > 0) {
        if (!complete)
            ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    if (child <= 0 || !complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};

    std::vector<std::string> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind(" (inlined by) ", 0) == 0 && !entries.empty())
            entries.back() += "\n      " + line.substr(1);
        else
            entries.push_back(line);
    }
    // Entries are matched to offsets by position alone, so with a different number of them names
    // could land on the wrong frames; all are dropped instead.
    if (entries.size() != offsets.size())
        return {};
    return entries;
}

// "?? ??:0" says nothing; "name at ??:?" says only the name.
std::string usefulPart(const std::string& entry) {
    if (entry.rfind("??", 0) == 0)
        return {};
    std::string out;
    size_t start = 0;
    while (start <= entry.size()) {
        size_t end = entry.find('\n', start);
        if (end == std::string::npos)
            end = entry.size();
        std::string line = entry.substr(start, end - start);
        for (const char* unknown : {" at ??:0", " at ??:?"}) {
            const size_t at = line.find(unknown);
            if (at != std::string::npos && at + std::char_traits<char>::length(unknown) == line.size())
                line.erase(at);
        }
        // Lines carry a discriminator note now and then; it means nothing to a reader.
        const size_t note = line.find(" (discriminator ");
        if (note != std::string::npos)
            line.erase(note);
        out += (out.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    return out;
}

} // namespace

std::string describe(void* const* frames, int count, const void* faultAddress, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // When the fault address is not among the frames, the trace starts at the first one and leaves
    // nothing out.
    int first = 0;
    if (faultAddress) {
        for (int i = 0; i < count; ++i)
            if (frames[i] == faultAddress) {
                first = i;
                break;
            }
    }
    const std::string exe = executablePath();
    std::vector<TFrame> described;
    std::map<std::string, std::vector<size_t>> byModule;
    for (int i = first; i < count; ++i) {
        // A return address points after its call; the call itself is one byte earlier.
        const auto address = reinterpret_cast<uintptr_t>(frames[i]) - (frames[i] == faultAddress ? 0 : 1);
        TFrame frame;
        Dl_info info{};
        link_map* map = nullptr;
        if (::dladdr1(reinterpret_cast<void*>(address), &info, reinterpret_cast<void**>(&map),
                      RTLD_DL_LINKMAP) != 0 &&
            map) {
            // The main program has an empty name in the link map, and dladdr may report it as it
            // was typed at the start, perhaps as a relative path. The path from /proc is used for
            // it so that addr2line can open the file.
            frame.module =
                info.dli_fname && *info.dli_fname && map->l_name && *map->l_name ? info.dli_fname : exe;
            // l_addr is the difference between the addresses in memory and those in the file: with
            // 0x7000 there, address 0x7123 becomes offset 0x123.
            frame.offset = address - map->l_addr;
            if (info.dli_sname) {
                frame.dynamicName = demangled(info.dli_sname);
                frame.fromSymbol = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
            }
            // The size before the push_back below is the index this frame is about to get.
            byModule[frame.module].push_back(described.size());
        } else {
            // No module is known here, so the absolute address is kept and the frame is not sent
            // to addr2line.
            frame.offset = address;
        }
        described.push_back(std::move(frame));
    }
    for (const auto& [module, indexes] : byModule) {
        std::vector<uintptr_t> offsets;
        for (size_t index : indexes)
            offsets.push_back(described[index].offset);
        const std::vector<std::string> entries = addr2line(module, offsets, deadline);
        for (size_t k = 0; k < entries.size(); ++k)
            described[indexes[k]].resolved = usefulPart(entries[k]);
    }

    std::string out;
    for (size_t i = 0; i < described.size(); ++i) {
        const TFrame& f = described[i];
        out += "  #" + std::to_string(i) + ' ';
        if (!f.resolved.empty())
            out += f.resolved + ' ';
        else if (!f.dynamicName.empty())
            out += f.dynamicName + '+' + hex(f.fromSymbol) + ' ';
        const size_t slash = f.module.rfind('/');
        out += '(' + (slash == std::string::npos ? f.module : f.module.substr(slash + 1)) + '+' +
               hex(f.offset) + ")\n";
    }
    return out;
}

} // namespace StackSymbols

#else

namespace StackSymbols {
// Without the Linux facilities there is nothing to look up, and the description is empty.
std::string describe(void* const*, int, const void*, int) {
    return {};
}
} // namespace StackSymbols

#endif
