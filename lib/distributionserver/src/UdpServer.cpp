/*
 * Runs the TFTP engine over loopback UDP. One background thread waits on a listening socket, gives
 * each incoming request a new socket connected to its sender, and lets the engine run the whole
 * transfer over it before the next request is read. A shared waker joins the poll sets when it has
 * a descriptor, and its stop flag is tested as well, so a stop request ends both the wait for
 * requests and a running transfer's wait for packets.
 */
#include "UdpServer.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace distsrv {

UdpChannel::~UdpChannel() {
    if (sock >= 0)
        ::close(sock);
}

bool UdpChannel::send(const uint8_t* data, size_t size) {
    // A datagram goes out whole or not at all, so there is no remainder to send; only a call
    // interrupted by a signal is repeated.
    for (;;) {
        if (::send(sock, data, size, 0) == static_cast<ssize_t>(size))
            return true;
        if (errno == EINTR)
            continue;
        // A refused port (the client has gone) shows as ECONNREFUSED on a connected socket.
        error = std::string("send failed: ") + std::strerror(errno);
        return false;
    }
}

RecvStatus UdpChannel::receive(std::vector<uint8_t>& packet, int timeoutMs) {
    pollfd fds[2] = {{sock, POLLIN, 0}, {waker.fd(), POLLIN, 0}};
    // Tested before polling, so a stop requested between two receives is not held up by timeoutMs.
    if (waker.stopRequested())
        return RecvStatus::Stopped;
    for (;;) {
        const int r = ::poll(fds, waker.fd() >= 0 ? 2 : 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            error = std::string("poll failed: ") + std::strerror(errno);
            return RecvStatus::Error;
        }
        if (r == 0)
            return RecvStatus::Timeout;
        // A stop outranks a packet that arrived at the same time; that packet stays unread.
        if (waker.stopRequested())
            return RecvStatus::Stopped;
        // 65536 bytes exceed the largest UDP payload, so recv cannot cut a datagram short. The
        // vector is then shrunk to the length received.
        packet.resize(65536);
        const ssize_t n = ::recv(sock, packet.data(), packet.size(), 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            error = std::string("receive failed: ") + std::strerror(errno);
            return RecvStatus::Error;
        }
        packet.resize(static_cast<size_t>(n));
        return RecvStatus::Packet;
    }
}

TftpUdpServer::TftpUdpServer(std::string folder, TftpSettings settings, TftpEngine::LogFn log)
    : engine(std::move(folder), settings, std::move(log)) {}

TftpUdpServer::~TftpUdpServer() { stop(); }

bool TftpUdpServer::start(std::string& error, uint16_t port) {
    listenSock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (listenSock < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    if (::bind(listenSock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(listenSock, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        error = std::string("bind: ") + std::strerror(errno);
        ::close(listenSock);
        listenSock = -1;
        return false;
    }
    // With port 0 the kernel picks the port, so the number is read back from the socket. It must
    // be set before the thread starts.
    boundPort = ntohs(addr.sin_port);
    thread = std::thread([this] { run(); });
    return true;
}

void TftpUdpServer::stop() {
    // The order matters: request the stop, join, then close, so that run never polls a closed
    // descriptor. A second call, such as the destructor's, finds nothing left to do.
    waker.requestStop();
    if (thread.joinable())
        thread.join();
    if (listenSock >= 0) {
        ::close(listenSock);
        listenSock = -1;
    }
}

void TftpUdpServer::run() {
    std::vector<uint8_t> packet(65536);
    while (!waker.stopRequested()) {
        pollfd fds[2] = {{listenSock, POLLIN, 0}, {waker.fd(), POLLIN, 0}};
        // The 200 ms limit lets the loop see a stop even when the waker has no descriptor to poll.
        const int r = ::poll(fds, waker.fd() >= 0 ? 2 : 1, 200);
        if (r <= 0 || !(fds[0].revents & POLLIN))
            continue;
        sockaddr_in peer {};
        socklen_t peerLen = sizeof peer;
        packet.resize(65536);
        const ssize_t n = ::recvfrom(listenSock, packet.data(), packet.size(), 0,
                                     reinterpret_cast<sockaddr*>(&peer), &peerLen);
        if (n <= 0)
            continue;
        packet.resize(static_cast<size_t>(n));
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            continue;
        // The port stays zero, so the kernel assigns a fresh one for this transfer. Connecting
        // then limits the socket to datagrams from this client's address and port.
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(s, reinterpret_cast<sockaddr*>(&peer), peerLen) != 0) {
            ::close(s);
            continue;
        }
        // From here the channel owns s and closes it at the end of this pass.
        UdpChannel channel(s, waker);
        engine.serve(packet, channel);
        finished.fetch_add(1);
    }
}

} // namespace distsrv
