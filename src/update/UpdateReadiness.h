#pragma once
// The checks before a microphone is flashed, each with its fix: the most common reasons an update
// fails on Linux (no access to the device node, another program on the port, ModemManager probing the
// microphone, a flat battery, a full disk, a wrong file) are found before the microphone is sent to
// its loader, not after.

#include <QString>

#include <vector>

struct TReadinessInput {
    QString devicePath;       // the microphone's serial device
    QString firmwareFile;     // the file to flash (full path)
    QString dataFolder;       // where the flashing library serves from
    int battery = -1;         // percent from the last summary; -1 when not reported
    bool callsForHelp = false; // it asked for an update instead of answering: it cannot tell its battery
    bool simulated = false;   // a simulated microphone of the virtual bus
    bool localized =
        false; // the texts in the user's language (a window); English otherwise (log, command line)
};

struct TReadinessItem {
    enum class TOutcome { Passed, Failed, Skipped };
    QString title;  // "Access to the device", ...
    TOutcome outcome = TOutcome::Passed;
    QString detail; // what was found
    QString fix;    // what to do when it failed
};

namespace UpdateReadiness {

// Every check, in a fixed order: device access, port holders, ModemManager, battery, free space, file.
std::vector<TReadinessItem> check(const TReadinessInput& input);
bool allPassed(const std::vector<TReadinessItem>& items);
// One line per item: "[ok] title: detail", "[FAILED] title: detail. Fix: ...", "[skipped] ...".
QString describe(const std::vector<TReadinessItem>& items);

// The file check's title, as the items carry it.
QString firmwareFileTitle(bool localized);

// The least battery charge an update starts with.
constexpr int minimumBattery = 10;

} // namespace UpdateReadiness
