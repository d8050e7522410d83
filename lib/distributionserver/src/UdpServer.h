#pragma once
// The TFTP engine over UDP on a local address: the way standard TFTP clients exercise it. Each transfer
// gets its own socket and port (its transfer identifier, as RFC 1350 asks); transfers are served one
// after the other on the server's thread.

#include "Channel.h"
#include "Tftp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace distsrv {

class UdpChannel : public PacketChannel {
public:
    // Takes ownership of a socket connected to the peer.
    UdpChannel(int socket, const Waker& waker) : sock(socket), waker(waker) {}
    ~UdpChannel() override;
    UdpChannel(const UdpChannel&) = delete;
    UdpChannel& operator=(const UdpChannel&) = delete;

    bool send(const uint8_t* data, size_t size) override;
    RecvStatus receive(std::vector<uint8_t>& packet, int timeoutMs) override;
    std::string lastError() const override { return error; }
    size_t maxPacket() const override { return 65464 + 4; }

private:
    int sock;
    const Waker& waker;
    std::string error;
};

class TftpUdpServer {
public:
    TftpUdpServer(std::string folder, TftpSettings settings, TftpEngine::LogFn log = {});
    ~TftpUdpServer();
    TftpUdpServer(const TftpUdpServer&) = delete;
    TftpUdpServer& operator=(const TftpUdpServer&) = delete;

    // Binds 127.0.0.1 on a free port (or the given one) and starts serving; false with error on failure.
    bool start(std::string& error, uint16_t port = 0);
    void stop();
    uint16_t port() const { return boundPort; }
    // Transfers finished so far (any result).
    int transfers() const { return finished.load(); }

private:
    void run();

    TftpEngine engine;
    Waker waker;
    int listenSock = -1;
    uint16_t boundPort = 0;
    std::atomic<int> finished{0};
    std::thread thread;
};

} // namespace distsrv
