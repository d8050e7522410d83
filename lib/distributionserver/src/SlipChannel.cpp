/*
 * Sends and receives whole packets over a non-blocking descriptor, each in a SLIP frame. Sending
 * writes one encoded frame in as many pieces as the descriptor takes; receiving passes the bytes
 * at hand through the decoder and queues the finished packets. The queue and the decoder's partial
 * frame outlive a call, so a time-out loses no bytes already read. Both directions wait in poll
 * together with the waker, which lets a stop request end them early.
 */
#include "SlipChannel.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace distsrv {

namespace {
using Clock = std::chrono::steady_clock;

// A passed deadline gives 0 and not a negative number, which poll would take as "wait for ever".
// Fractions are cut, so less than 1 ms left also counts as 0.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}
} // namespace

SlipChannel::SlipChannel(int fd, const Waker& waker, size_t maxPacket)
    // Room for a maximal packet; anything longer is noise.
    : fd(fd), waker(waker), maxPacketSize(maxPacket), decoder(maxPacket) {}

bool SlipChannel::send(const uint8_t* data, size_t size) {
    frameBuffer.clear();
    slipEncode(data, size, frameBuffer);
    size_t sent = 0;
    // One deadline covers the whole frame: pieces that get through do not extend it. It is checked
    // only when a write makes no progress.
    const auto deadline = Clock::now() + std::chrono::milliseconds(writeTimeoutMs);
    while (sent < frameBuffer.size()) {
        if (waker.stopRequested()) {
            error = "stopped";
            return false;
        }
        const ssize_t n = ::write(fd, frameBuffer.data() + sent, frameBuffer.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = std::string("write failed: ") + std::strerror(errno);
            return false;
        }
        // Reached when the descriptor takes no more bytes for now. A wake-up by the waker leads
        // back to the stop check at the top of the loop.
        pollfd fds[2] = {{fd, POLLOUT, 0}, {waker.fd(), POLLIN, 0}};
        const int left = msLeft(deadline);
        if (left == 0) {
            error = "write timed out";
            return false;
        }
        const int r = ::poll(fds, waker.fd() >= 0 ? 2 : 1, left);
        if (r < 0 && errno != EINTR) {
            error = std::string("poll failed: ") + std::strerror(errno);
            return false;
        }
        if (r > 0 && (fds[0].revents & (POLLERR | POLLNVAL))) {
            error = "device gone";
            return false;
        }
    }
    return true;
}

RecvStatus SlipChannel::receive(std::vector<uint8_t>& packet, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::vector<uint8_t>> frames;
    uint8_t buf[4096];
    bool firstPass = true; // a zero time-out still looks once
    for (;;) {
        // Queued packets go out first, one per call, even when a stop is already requested. A read
        // that brought three frames serves this call and the next two without touching the
        // descriptor.
        if (!ready.empty()) {
            packet = std::move(ready.front());
            ready.pop_front();
            return RecvStatus::Packet;
        }
        if (waker.stopRequested())
            return RecvStatus::Stopped;
        // The time-out counts for whole packets: bytes that keep coming without an END do not extend it.
        const int left = msLeft(deadline);
        if (left == 0 && !firstPass)
            return RecvStatus::Timeout;
        firstPass = false;
        pollfd fds[2] = {{fd, POLLIN, 0}, {waker.fd(), POLLIN, 0}};
        const int r = ::poll(fds, waker.fd() >= 0 ? 2 : 1, left);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("poll failed: ") + std::strerror(errno);
            return RecvStatus::Error;
        }
        if (r == 0)
            return RecvStatus::Timeout;
        if (waker.fd() >= 0 && (fds[1].revents & POLLIN))
            return RecvStatus::Stopped;
        // Hang-up and error also lead to a read, so bytes still buffered can be taken before the
        // read itself reports the end.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                frames.clear();
                decoder.feed(buf, static_cast<size_t>(n), frames);
                for (auto& f : frames)
                    ready.push_back(std::move(f));
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            // End of file or EIO: the other end of the line has gone (device unplugged, pty closed).
            error = n == 0 ? std::string("device closed") : std::string("read failed: ") + std::strerror(errno);
            return RecvStatus::Error;
        }
    }
}

} // namespace distsrv
