#pragma once
// The command line's side of the update history: `padmist-cli history` and the recording of each flash.

#include "UpdateHistory.h"

class TMicrophone;
struct TCliArguments;

// Lists the update history, newest first (--serial: one microphone's; --json: for scripts).
int historyCommand(const TCliArguments& args);

// The microphone as the history names it before an update, as the window does.
TAttemptStart attemptOf(const TMicrophone& mic);
