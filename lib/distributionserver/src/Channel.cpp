#include "Channel.h"

#include <fcntl.h>
#include <unistd.h>

namespace distsrv {

Waker::Waker() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        readFd = fds[0];
        writeFd = fds[1];
    }
}

Waker::~Waker() {
    if (readFd >= 0)
        ::close(readFd);
    if (writeFd >= 0)
        ::close(writeFd);
}

void Waker::requestStop() {
    stopped.store(true);
    if (writeFd >= 0) {
        const char b = 1;
        // A full pipe already wakes every reader, so a failed write needs no handling.
        [[maybe_unused]] const ssize_t n = ::write(writeFd, &b, 1);
    }
}

} // namespace distsrv
