#pragma once
// What check-update does for the background check (packaging/systemd/padmist-update-check.*):
// --skip-metered leaves the update service alone on a metered connection, and --notify tells the
// desktop user of each microphone with an update available, whose "Update Now" brings up the window on
// that update (started, or the running one). The notices go out once the microphones' ports are closed,
// and the command waits for the user's answer for a while, since only the sender hears it.

#include "HL.Types.h"

#include <QString>
#include <QTextStream>

#include <vector>

class TMicFleet;

namespace CheckUpdateNotices {

struct TSettings {
    int answerWaitMs = 60 * 60 * 1000; // how long a notice waits for "Update Now"
};
TSettings& settings();

// Why the update service is not asked now ("the connection is metered"), empty when it may be.
QString meteredReason();

// A window open for this user checks for itself and holds its microphone; the background check
// then does nothing.
bool windowIsOpen();

// Notes every microphone of fleet whose firmware is older than the newest local file.
void collect(const TMicFleet& fleet, const QString& localFile, const THLVersionNumber& localVersion);

// Shows what collect noted, says so on out, and waits until each notice is answered or closed, or
// answerWaitMs has passed (the notices still open are then taken back). On "Update Now" the window is
// started with -updatenow. The log is closed meanwhile, so that a window opened then has it.
void deliver(QTextStream& out);

} // namespace CheckUpdateNotices
