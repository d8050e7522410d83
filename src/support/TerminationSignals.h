#pragma once
// A request to end the program from outside (SIGTERM when the session logs out, SIGINT from a terminal,
// SIGHUP when the terminal goes) closes the main window as the user would, instead of ending the
// process on the spot: the serial port is closed, the log gets its last line and the one-instance socket
// is removed. A second request while the first is being handled ends the program at once.
#include <functional>

class QObject;

namespace TerminationSignals {
// Catches the signals from here on and keeps a request until install() hands it on. Called in main before
// the main window is made, so that a request while it starts, once the log is open and the one-instance
// socket exists, does not end the process before they are cleaned up.
void catchEarly();

// onRequest runs on the thread of context's event loop, once per request, while context lives; a request
// caught before this call runs once the event loop is running. Calls catchEarly() if it has not run.
// Does nothing on platforms without these signals.
void install(QObject* context, std::function<void()> onRequest);

// The signal of the request being handled, or of the last one (0 before any): a command line ends with
// 128 plus it, as a shell expects of a program stopped by a signal.
int lastSignal();
} // namespace TerminationSignals
