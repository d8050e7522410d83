#pragma once
// TFTP packets over a byte stream (a serial port or one side of a pseudo-terminal), framed with SLIP.

#include "Channel.h"
#include "Slip.h"

#include <deque>

namespace distsrv {

class SlipChannel : public PacketChannel {
public:
    // fd stays owned by the caller and must be non-blocking; waker may stop a waiting call.
    SlipChannel(int fd, const Waker& waker, size_t maxPacket = 8192 + 4);

    bool send(const uint8_t* data, size_t size) override;
    RecvStatus receive(std::vector<uint8_t>& packet, int timeoutMs) override;
    std::string lastError() const override { return error; }
    size_t maxPacket() const override { return maxPacketSize; }

    // Longest a blocked write may wait for the line to drain before the peer counts as gone.
    int writeTimeoutMs = 10000;

private:
    int fd;
    const Waker& waker;
    size_t maxPacketSize;
    SlipDecoder decoder;
    std::deque<std::vector<uint8_t>> ready;
    std::vector<uint8_t> frameBuffer;
    std::string error;
};

} // namespace distsrv
