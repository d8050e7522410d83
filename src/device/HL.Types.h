#pragma once
// Version numbers of the program's firmware world: four signed 32-bit numbers compared in order.

#include <QString>

#include <cstdint>

struct THLVersionNumber {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t bugfix = 0;
    std::int32_t build = 0;

    THLVersionNumber() = default;
    THLVersionNumber(std::int32_t major, std::int32_t minor, std::int32_t bugfix, std::int32_t build)
        : major(major), minor(minor), bugfix(bugfix), build(build) {}
    THLVersionNumber(std::int32_t major, std::int32_t minor) : major(major), minor(minor) {}
    // Dotted text: split at every "." only; pieces 1 to 4 fill the fields in order, a piece that is
    // not a valid signed 32-bit integer gives 0, missing pieces stay 0, further pieces are ignored.
    // Empty or white-space-only text gives 0.0.0.0.
    explicit THLVersionNumber(const QString& verStr);

    void Assign(const THLVersionNumber& source) { *this = source; }
    // Strictly higher: the first field that differs decides, by signed comparison.
    bool higherThan(const THLVersionNumber& otherVersion) const;
    bool equalTo(const THLVersionNumber& otherVersion) const;
    // "1.23.0.0"
    QString toString() const;
    // "1.23"
    QString toShortString() const;
};
