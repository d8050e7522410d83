#include "SerialPort.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace distsrv {

namespace {
speed_t speedOf(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}
} // namespace

bool SerialPort::supportedBaud(int baud) { return speedOf(baud) != B0; }

SerialPort::~SerialPort() { close(); }

void SerialPort::close() {
    if (handle >= 0) {
        ::ioctl(handle, TIOCNXCL); // a descriptor another process inherited must not keep it locked
        ::close(handle);
        handle = -1;
    }
}

bool SerialPort::open(const std::string& path, int baud, std::string& error) {
    close();
    const speed_t speed = speedOf(baud);
    if (speed == B0) {
        error = "unsupported line rate " + std::to_string(baud);
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0) {
        error = path + " is not a serial port: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        error = "cannot take " + path + " for this process alone: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        error = "cannot configure " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Until now the line may have been cooked and echoed the loader's first bytes back to it, where the
    // echo would spoil the first answer. Only output goes: the loader's first request may be waiting in
    // the input.
    ::tcflush(fd, TCOFLUSH);
    handle = fd;
    return true;
}

} // namespace distsrv
