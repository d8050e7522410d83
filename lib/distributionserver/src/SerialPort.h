#pragma once
// The serial port under a session: raw 8N1 at the session's line rate, non-blocking, driven by poll().

#include <string>

namespace distsrv {

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens and configures the port, for this process alone (TIOCEXCL: no other process can open it
    // and write into a flash); on failure returns false with a description in error.
    bool open(const std::string& path, int baud, std::string& error);
    void close();
    int fd() const { return handle; }

    // True for the line rates open() accepts.
    static bool supportedBaud(int baud);

private:
    int handle = -1;
};

} // namespace distsrv
