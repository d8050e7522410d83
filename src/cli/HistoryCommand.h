#pragma once
// The command line's side of the update history: `padmist-cli history` and the recording of each flash.

#include "UpdateHistory.h"

#include <QMetaObject>

class TUpdateJob;
class TMicrophone;
struct TCliArguments;

// Lists the update history, newest first (--serial: one microphone's; --json: for scripts).
int historyCommand(const TCliArguments& args);

// Records the flashes of one sequence into one microphone: the row is written by the sequence; once the
// microphone came back after a successful flash, the version it reports is added.
class TCliHistoryRecorder {
public:
    TCliHistoryRecorder(TUpdateJob& sequence, const TMicrophone& mic);
    ~TCliHistoryRecorder();
    TCliHistoryRecorder(const TCliHistoryRecorder&) = delete;
    TCliHistoryRecorder& operator=(const TCliHistoryRecorder&) = delete;

private:
    TUpdateHistory history;
    TUpdateJob& sequence;
    const TMicrophone& mic;
    bool succeeded = false;
    QMetaObject::Connection connection;
};
