#pragma once
// What the TFTP engine needs from a transport: whole packets in and out, with a receive time-out and a
// way for another thread to stop a transfer that waits.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace distsrv {

// A stop request that also wakes a thread blocked in poll(): the read end of a pipe becomes readable.
class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    void requestStop();
    bool stopRequested() const { return stopped.load(); }
    // Readable once a stop was requested; -1 if the pipe could not be made (stops are then noticed at
    // the next poll time-out only).
    int fd() const { return readFd; }

private:
    std::atomic<bool> stopped{false};
    int readFd = -1;
    int writeFd = -1;
};

enum class RecvStatus { Packet, Timeout, Stopped, Error };

class PacketChannel {
public:
    virtual ~PacketChannel() = default;
    // Sends one whole packet; false on a transport failure (see lastError).
    virtual bool send(const uint8_t* data, size_t size) = 0;
    // Waits at most timeoutMs milliseconds for one packet.
    virtual RecvStatus receive(std::vector<uint8_t>& packet, int timeoutMs) = 0;
    virtual std::string lastError() const = 0;
    // Largest packet, TFTP header included, that the transport carries.
    virtual size_t maxPacket() const = 0;
};

} // namespace distsrv
