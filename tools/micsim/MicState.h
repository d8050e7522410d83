#pragma once
// Everything a simulated microphone remembers, and the state file that keeps it across a replug or a
// restart of the simulator.

#include <QString>

struct MicValues {
    QString name = QStringLiteral("Classroom");
    QString serialNumber = QStringLiteral("HL50810001");
    QString firmwareVersion = QStringLiteral("1.20");
    int channel1 = 0;
    int channel2 = 1;
    int talkRange = 3;
    int battery = 85;    // percent
    bool needsUpdate = false;
    QString vendorId = QStringLiteral("VID_23DC");
    QString productId = QStringLiteral("PID_5081");

    bool operator==(const MicValues&) const = default;
};

// What "SetDefaults" restores; also the values of a microphone seen for the first time.
struct MicFactoryDefaults {
    QString name = QStringLiteral("Classroom");
    int channel1 = 0;
    int channel2 = 1;
    int talkRange = 3;
};

namespace MicState {

// Reads `path` over `values`: keys that are present replace the values, others stay. False when the
// file does not exist or cannot be read.
bool load(const QString& path, MicValues& values);
// Writes the whole state atomically.
bool save(const QString& path, const MicValues& values, QString* error = nullptr);

} // namespace MicState
