#pragma once
// The program's window seen from padmist-cli: whether it runs for this user, and bringing it up with
// switches, which a window already running takes over (one instance per desktop, TOneInstance).

#include <QString>
#include <QStringList>

namespace ProgramWindow {

// True while a window of this user holds its one-instance lock, in any graphical session: the lock
// files "padmist-<uid>-<session>.lock" in the user's runtime folder (TOneInstance::lockFileName).
bool isRunning();

// Starts the window with the switches given, detached; activationToken (may be empty) lets it take
// the focus. The program beside this one, else "padmist" on the PATH, unless program names another.
// False when it could not be started; error says why.
bool open(const QStringList& switches, const QString& activationToken, QString& error, QString program = {});

} // namespace ProgramWindow
