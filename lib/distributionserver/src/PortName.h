#pragma once
// The session description ("com:COM5:9600:N81") and the device path behind a COM port number.

#include <optional>
#include <string>

namespace distsrv {

struct PortSpec {
    int portNumber = 0;
    int baud = 0;
};

// Accepts "com:COM<n>:<baud>:N81" (letters in any case, n >= 1, a supported line rate); nullopt else.
std::optional<PortSpec> parseSessionDescription(const std::string& description);

// The device to open for COM<n>: from the virtual bus when PADMIST_VIRTUAL_BUS names one, else the
// platform's rule (Linux: the CDC-ACM tty n-1). Empty with error set when there is none.
// The virtual bus stays in the shipped library on purpose (the simulator and the demo drive the
// installed program with it), and it is safe there: it only chooses which device this process opens,
// and whoever can set this process's environment can already run any code as its user (LD_PRELOAD).
// What it names must still be a terminal (the open checks it) and is taken exclusively; the served
// files do not depend on it.
std::string devicePathForPort(int portNumber, std::string& error);

} // namespace distsrv
