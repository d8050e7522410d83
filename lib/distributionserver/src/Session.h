#pragma once
// One flashing session: the serial port of one microphone, served on a thread of its own until the
// firmware file has been sent, the transfer failed, or the session is stopped.

#include "DistributionServer.h"

#include "Channel.h"
#include "SerialPort.h"
#include "ServerLog.h"
#include "Tftp.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace distsrv {

// The one file the loader fetches before the firmware.
inline constexpr const char* keySetFileName = "keyset1.txt";

// The files a session sends: the key set and the session's update file (servedFile). Without an
// update file (a folder was served) the update files are the names ending in ".uld". Nothing else of
// the folder (logs, settings, reports) ever goes out.
bool isKeySetName(const std::string& name);
bool isServedName(const std::string& name, const std::string& servedFile);
bool isUpdateName(const std::string& name, const std::string& servedFile);

inline constexpr uint32_t recordMagic = 0x53445357u;

class Session {
public:
    Session(std::string folder, std::string servedFile, TftpSettings settings, std::shared_ptr<ServerLog> log);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens devicePath and starts the thread; a port that cannot be opened leaves the session in
    // WSDS_STATE_PORT_ERROR. Fills the record.
    void start(const std::string& devicePath, int baud, int portNumber, const std::string& description);
    // A session whose port has no device: WSDS_STATE_PORT_ERROR with the reason.
    void startWithoutPort(int portNumber, const std::string& error);
    // Ends the thread (abandoning a transfer) and closes the port. Safe to call repeatedly.
    void stop();
    // Copies the live state into the record; returns the state.
    uint32_t refresh();
    // True while the session holds its port and may still transfer.
    bool usesPort(int portNumber);

    wsdsSession_t record {};

private:
    void run();
    void setState(uint32_t newState, const std::string& text);
    void setText(const std::string& text);
    void logLine(const std::string& line);

    std::string folder;
    std::string servedFile; // empty: any update file of the folder
    TftpSettings settings;
    std::shared_ptr<ServerLog> log;
    std::string name; // "COM5", for the log
    int comPort = 0;

    std::mutex lock; // guards the four live values below
    uint32_t state = WSDS_STATE_IDLE;
    int32_t total = 0;
    int32_t done = 0;
    std::string statusText;

    Waker waker;
    SerialPort port;
    std::thread thread;
};

} // namespace distsrv
