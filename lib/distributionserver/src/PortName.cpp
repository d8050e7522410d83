/*
 * Checks a session description and splits it into a port number and a line rate, then separately
 * maps a port number to the path to open. A description is accepted whole or refused whole, so a
 * caller never gets half a result. A failed path lookup gives an empty path and a text saying why.
 */
#include "PortName.h"

#include "SerialPort.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace distsrv {

namespace {
bool equalsNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        char d = b[i];
        if (d >= 'a' && d <= 'z')
            d = static_cast<char>(d - 'a' + 'A');
        if (c != d)
            return false;
    }
    return i == a.size() && !b[i];
}

std::optional<int> parseDecimal(const std::string& text) {
    // Nine digits cannot overflow an int: the largest value, 999999999, is below 2147483647. A
    // minus sign still parses, so "-5" gives -5 and the caller has to check the range.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}
} // namespace

std::optional<PortSpec> parseSessionDescription(const std::string& description) {
    std::vector<std::string> parts;
    size_t start = 0;
    // "com:COM5:9600:N81" gives four parts. A trailing colon adds an empty fifth part, which makes
    // the count check below refuse the text.
    for (;;) {
        const size_t colon = description.find(':', start);
        parts.push_back(description.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() != 4 || !equalsNoCase(parts[0], "com") || !equalsNoCase(parts[3], "N81"))
        return std::nullopt;
    if (parts[1].size() < 4 || !equalsNoCase(parts[1].substr(0, 3), "COM"))
        return std::nullopt;
    const auto port = parseDecimal(parts[1].substr(3));
    const auto baud = parseDecimal(parts[2]);
    if (!port || *port < 1 || !baud || !SerialPort::supportedBaud(*baud))
        return std::nullopt;
    return PortSpec{*port, *baud};
}

std::string devicePathForPort(int portNumber, std::string& error) {
    const std::string com = "COM" + std::to_string(portNumber);
    const char* bus = std::getenv("PADMIST_VIRTUAL_BUS");
    if (bus && *bus) {
        std::ifstream in(std::string(bus) + "/" + com + ".dev");
        if (!in) {
            error = com + " is not on the virtual bus";
            return {};
        }
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The prefix is 11 characters long. A line with nothing after it is passed over, and
            // the first one with a value wins.
            if (line.rfind("DevicePath=", 0) == 0 && line.size() > 11)
                return line.substr(11);
        }
        error = com + " has no device path on the virtual bus";
        return {};
    }
#if defined(_WIN32)
    return "\\\\.\\" + com;
#else
    // COM5 becomes /dev/ttyACM4; the parser's lower limit of 1 keeps the suffix from going
    // negative.
    return "/dev/ttyACM" + std::to_string(portNumber - 1);
#endif
}

} // namespace distsrv
