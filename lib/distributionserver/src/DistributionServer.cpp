// The four exported calls. Each one catches everything: no exception may cross the C boundary.

#include "DistributionServer.h"

#include "Internal.h"
#include "PortName.h"
#include "ServerLog.h"
#include "Session.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace distsrv {
namespace {

struct Library {
    std::mutex lock; // guards everything below; session threads never take it
    bool running = false;
    std::string folder;
    std::string servedFile; // the update file of the sessions; empty when a folder was given
    std::shared_ptr<ServerLog> log;
    TftpSettings settings;
    // The library owns every record it handed out until wSDS_Session_Stop; the map also tells live
    // records from stale or foreign pointers.
    std::map<const wsdsSession_t*, std::unique_ptr<Session>> sessions;

    ~Library() {
        for (auto& entry : sessions)
            entry.second->stop();
    }

    void writeLog(const std::string& line) {
        if (log)
            log->write(line);
    }

    Session* find(const wsdsSession_t* record) {
        const auto it = sessions.find(record);
        return it == sessions.end() ? nullptr : it->second.get();
    }
};

Library& library() {
    static Library instance;
    return instance;
}

bool folderAccessible(const std::string& folder) {
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), R_OK | X_OK) == 0;
}

// What a start serves: a folder (its key set and update files), or one update file (the key set
// beside it and that file only). False when it is neither, or the file cannot be read.
bool resolveServed(const std::string& given, std::string& folder, std::string& file) {
    struct stat st {};
    if (::stat(given.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        folder = given;
        file.clear();
        return folderAccessible(folder);
    }
    if (!S_ISREG(st.st_mode) || ::access(given.c_str(), R_OK) != 0)
        return false;
    const size_t slash = given.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : given.substr(0, slash));
    file = slash == std::string::npos ? given : given.substr(slash + 1);
    // Only an update file is ever served this way, never a log or settings file named by mistake.
    static constexpr char suffix[] = ".uld";
    const bool updateName = file.size() > 4 && std::equal(file.end() - 4, file.end(), suffix, [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
    return updateName && isServableName(file) && folderAccessible(folder);
}

} // namespace

#if defined(DISTRIBUTIONSERVER_TEST_HOOKS)
void setSessionSettings(const TftpSettings& settings) {
    Library& lib = library();
    std::lock_guard guard(lib.lock);
    lib.settings = settings;
}
#endif

} // namespace distsrv

using distsrv::library;

extern "C" {

uint32_t WSDS_CALL wSDS_Server_Control(uint32_t command, const char* folder, const char* logPath) {
    try {
        auto& lib = library();
        std::lock_guard guard(lib.lock);
        if (command == WSDS_SERVER_START) {
            if (!folder || !*folder)
                return WSDS_RESULT_ERROR;
            std::string servedFolder;
            std::string servedFile;
            const bool servable = distsrv::resolveServed(folder, servedFolder, servedFile);
            if (!servable && lib.running)
                return WSDS_RESULT_NOT_ACCESSIBLE; // the running server and its log go on unchanged
            // Each start begins a new log; the running server's log is closed before its file moves.
            if (lib.log)
                lib.log->close();
            auto log = std::make_shared<distsrv::ServerLog>();
            if (logPath && *logPath)
                log->open(logPath); // a log that cannot be written must not stop an update
            if (!servable) {
                log->write(std::string("Not accessible: ") + folder);
                return WSDS_RESULT_NOT_ACCESSIBLE;
            }
            lib.folder = servedFolder;
            lib.servedFile = servedFile;
            lib.log = std::move(log);
            lib.running = true;
            lib.writeLog(std::string("Server started, serving ") +
                         (servedFile.empty() ? servedFolder : servedFolder + "/" + servedFile + " and the key set"));
            return WSDS_RESULT_OK;
        }
        if (command == WSDS_SERVER_STOP) {
            if (!lib.running)
                return WSDS_RESULT_OK;
            for (auto& entry : lib.sessions)
                entry.second->stop();
            lib.writeLog("Server stopped");
            if (lib.log)
                lib.log->close();
            lib.log.reset();
            lib.running = false;
            return WSDS_RESULT_OK;
        }
        return WSDS_RESULT_ERROR;
    } catch (...) {
        return WSDS_RESULT_ERROR;
    }
}

pwsdsSession_t WSDS_CALL wSDS_Session_Start(const char* description, uint32_t reserved) {
    try {
        if (!description || reserved != 0)
            return nullptr;
        auto& lib = library();
        std::lock_guard guard(lib.lock);
        if (!lib.running)
            return nullptr;
        const auto parsed = distsrv::parseSessionDescription(description);
        if (!parsed) {
            lib.writeLog(std::string("Malformed session description: ") + description);
            return nullptr;
        }
        auto session = std::make_unique<distsrv::Session>(lib.folder, lib.servedFile, lib.settings, lib.log);
        std::string error;
        const std::string path = distsrv::devicePathForPort(parsed->portNumber, error);
        bool inUse = false;
        for (auto& entry : lib.sessions)
            inUse = inUse || entry.second->usesPort(parsed->portNumber);
        if (inUse) {
            // Two sessions reading one line would split the loader's packets between them.
            session->startWithoutPort(parsed->portNumber, "COM" + std::to_string(parsed->portNumber) +
                                                            " is in use by another session");
        } else if (path.empty()) {
            // A record in the port-error state tells the caller why better than no record at all.
            session->startWithoutPort(parsed->portNumber, error);
        } else {
            session->start(path, parsed->baud, parsed->portNumber, description);
        }
        wsdsSession_t* record = &session->record;
        lib.sessions.emplace(record, std::move(session));
        return record;
    } catch (...) {
        return nullptr;
    }
}

uint32_t WSDS_CALL wSDS_Session_Status(pwsdsSession_t session) {
    try {
        auto& lib = library();
        std::lock_guard guard(lib.lock);
        distsrv::Session* s = lib.find(session);
        return s ? s->refresh() : WSDS_STATE_INTERNAL_ERROR;
    } catch (...) {
        return WSDS_STATE_INTERNAL_ERROR;
    }
}

uint32_t WSDS_CALL wSDS_Session_Stop(pwsdsSession_t session) {
    try {
        auto& lib = library();
        std::unique_ptr<distsrv::Session> owned;
        {
            std::lock_guard guard(lib.lock);
            const auto it = lib.sessions.find(session);
            if (it == lib.sessions.end())
                return WSDS_RESULT_ERROR;
            owned = std::move(it->second);
            lib.sessions.erase(it);
            lib.writeLog("Session stopped");
        }
        owned->stop(); // outside the lock: other sessions' polls go on while this thread ends
        return WSDS_RESULT_OK;
    } catch (...) {
        return WSDS_RESULT_ERROR;
    }
}

} // extern "C"
