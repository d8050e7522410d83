// The four exported calls. Each one catches everything: no exception may cross the C boundary.

#include "DistributionServer.h"

#include "Internal.h"
#include "PortName.h"
#include "ServerLog.h"
#include "Session.h"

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

bool folderAccessible(const char* folder) {
    struct stat st {};
    return ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder, R_OK | X_OK) == 0;
}

} // namespace

void setSessionSettings(const TftpSettings& settings) {
    Library& lib = library();
    std::lock_guard guard(lib.lock);
    lib.settings = settings;
}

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
            auto log = std::make_shared<distsrv::ServerLog>();
            if (logPath && *logPath)
                log->open(logPath); // a log that cannot be written must not stop an update
            if (!distsrv::folderAccessible(folder)) {
                log->write(std::string("Folder not accessible: ") + folder);
                return WSDS_RESULT_NOT_ACCESSIBLE;
            }
            lib.folder = folder;
            lib.log = std::move(log);
            lib.running = true;
            lib.writeLog(std::string("Server started, serving ") + folder);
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
        auto session = std::make_unique<distsrv::Session>(lib.folder, lib.settings, lib.log);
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
