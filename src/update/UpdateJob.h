#pragma once
// One firmware update of one microphone, the same for the update dialog and the command line, which
// only show it: the checks before anything is sent, a private copy of the file (checked, and served
// from a folder of its own, so that a scan or a download replacing the original mid-update cannot take
// it away), the history row, the flashing library's server, the load command over the serial link,
// the wait for the microphone to come back as its loader (and a second, longer wait after asking for a
// replug), the flashing session polled to its end, all within the overall limit; then the microphone's
// restart into its new firmware and the write-back of what that firmware reset. The job is the only
// writer of the attempt's history row.

#include "DistributionServer.h"
#include "PortLock.h"
#include "SettingsKeeper.h"
#include "UpdateHistory.h"
#include "UpdateReadiness.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;
class TDeviceManager;

// What an update needs of the device link. The window binds it to its device manager; the command
// line to the manager of the microphone's port; tests to their own stand-ins.
struct TUpdateDeviceAccess {
    std::function<bool(int portNumber)> connectToDevice;
    // Sends the text with the command tag; true when it was written completely.
    std::function<bool(const QString& text, int tag)> sendString;
    std::function<void()> disconnectFromDevice;
    std::function<void()> suspend;
    std::function<void()> resume;
    // Microphones present on USB now (for the command line: on this port), whatever the device
    // manager's own state.
    std::function<int()> numConnectedMics;
    // The microphone on this port is a simulated one, never real hardware. Unset counts as real.
    std::function<bool(int portNumber)> isSimulated;
    // The manager that meets the microphone again after its restart; unset or null: the job ends with
    // the transfer.
    std::function<TDeviceManager*()> manager;
};

class TUpdateJob : public QObject {
    Q_OBJECT

public:
    // Waits and limits in milliseconds.
    struct TTimings {
        int pauseAfterLoadMs = 3000;  // after the load command, before looking for the microphone
        int firstWaitMs = 5000;       // for the microphone to reappear on USB
        int secondWaitMs = 30000;     // after asking the user to replug it
        int statusPollMs = 50;
        int overallTimeoutMs = 60000; // from the load command to the end of the transfer
        int leaveWaitMs = 5000;       // for the microphone to leave USB for its restart after the transfer
        int restartWaitMs = 60000;    // from the transfer's end until the settings are back
        int reopenAfterMs = 15000;    // nothing reported meanwhile: the port is opened afresh once
    };

    // Idle before start(); Pause to Session once the load command is out (the microphone is then in its
    // loader and the job runs to its end); Restart after a transfer that succeeded, until the microphone
    // answers with its new firmware; Restore while what it reset is written back; Done at the end.
    enum class TStep { Idle, Pause, FirstWait, SecondWait, Session, Restart, Restore, Done };

    explicit TUpdateJob(TUpdateDeviceAccess device, QObject* parent = nullptr);
    ~TUpdateJob() override;

    TTimings timings;
    // The checks before anything is sent; none when unset. A failed item ends the start with a message
    // naming each fix.
    std::function<std::vector<TReadinessItem>()> readiness;

    // Records each start in history (may be null): the row is written as "running" before anything is
    // sent and completed when the transfer ends; the version after the restart and what became of the
    // settings follow. microphone says what the caller knows of it (serial number, product, version);
    // the file comes from start().
    void recordHistory(std::shared_ptr<TUpdateHistory> history, const TAttemptStart& microphone);
    // The settings to bring back after the restart (none for a microphone that told none).
    void keepSettings(std::optional<TKeptSettings> settings) { kept = std::move(settings); }
    // The row of the last start, -1 when none was written.
    qint64 historyId() const { return historyRow; }

    // Starts the update of the microphone on portNumber with the file at path. False when it ended at
    // once (finished has then been emitted). Every start begins afresh.
    bool start(const QString& path, int portNumber);
    // The transfer runs (from the start until finished()).
    bool isRunning() const { return running; }
    TStep step() const { return currentStep; }
    // Everything is over, the restart and the settings included.
    bool isDone() const { return currentStep == TStep::Done; }
    // The version the microphone came back with; empty before, or when it did not come back.
    QString firmwareVersionAfter() const { return versionAfter; }
    // The transfer succeeded (the update may still fail to show on the microphone).
    bool transferSucceeded() const { return transferDone; }
    // The version the file carries in its name; empty for the base file, whose name tells none.
    QString expectedVersionText() const { return expectedVersion; }
    // The settings kept for the write-back (none for a microphone that told none).
    const std::optional<TKeptSettings>& keptSettings() const { return kept; }
    // What became of the settings ("Settings kept: ..." / "Settings not restored: ..."); empty until the
    // restart step ends, and when none were kept.
    QString settingsText() const { return settingsResult; }
    bool settingsWrittenBack() const { return wroteBack; }
    // The load command has reached the microphone: from then on only the job's own end leaves it usable.
    bool loaderCommandSent() const { return loadSent; }
    // The last start's checks (empty when none ran).
    const std::vector<TReadinessItem>& readinessItems() const { return checked; }

    // Asked to stop (the program ends). Before the load command nothing is running; after it the flash
    // runs to its end, because a microphone left in its loader needs an update. True while it still runs.
    bool requestStop();

    // The text for a failed check list: the file's own faults keep their messages, the rest are listed
    // with their fixes.
    static QString readinessMessage(const std::vector<TReadinessItem>& items, const QString& path);

signals:
    void stepChanged(TUpdateJob::TStep step);
    // "Initializing...", "Waiting for microphone...", "Waiting for request...", "Transferring...".
    void statusChanged(const QString& text);
    // The microphone did not come back in the first wait: ask the user to unplug and plug it in.
    void replugNeeded();
    void progress(qint64 done, qint64 total);
    // The transfer succeeded; the microphone restarts into its new firmware, which the restart step
    // waits for (only when the access names a manager).
    void transferred();
    // The update's end, once: success only when the microphone answered again with the file's version
    // and without calling for help (without a manager to meet it again: when the transfer succeeded).
    // message is the user's text: the success, or what failed or came back.
    void finished(bool success, const QString& message);
    // Just before finished, when settings were kept: whether they are back (text as settingsText()).
    void settingsChecked(bool kept, const QString& text);

private:
    void tick();
    void setStep(TStep next);
    void fail(const QString& message, const QString& result = TUpdateHistory::resultFailed);
    void succeed();
    bool makePrivateCopy(const QString& path, QString& message);
    static void removeAbandonedCopies();
    bool startSession(QString& message);
    // The loader asked for another update's file: the load command is sent again, once. True when it
    // took the tick (retried or failed).
    bool retryWithThisFile();
    void endSession();
    bool micPresent() const;
    // over false: the row is left for a later program to finish.
    void completeHistory(const QString& result, const QString& message, bool over = true);
    void followRestart();
    void restartEnded(bool ok, const QString& text);
    // Why the microphone that came back does not show the update; empty when it does.
    QString verdictAfterRestart(bool calledForHelp) const;

    TUpdateDeviceAccess device;
    int port = 0;
    bool running = false;
    bool loadSent = false;
    bool loadRetried = false;
    TStep currentStep = TStep::Idle;
    QTimer tickTimer;
    QElapsedTimer stepClock;
    QElapsedTimer overallClock;
    pwsdsSession_t session = nullptr;
    bool serverStarted = false;
    // Held from the load command until the microphone is back from its restart, or the job has failed:
    // no other program of ours opens the microphone's port meanwhile, on whatever tty its loader and its
    // restart bring it back.
    TPortLock updateLock;
    std::unique_ptr<QTemporaryDir> copyFolder;
    QString servedFile;
    QString servedSha256; // of the private copy, as read
    std::vector<TReadinessItem> checked;

    std::shared_ptr<TUpdateHistory> history;
    bool historyCompleted = false;
    TAttemptStart historyStart;
    std::optional<TKeptSettings> kept;
    std::unique_ptr<TSettingsKeeper> keeper;
    QString versionAfter;
    QString expectedVersion;
    bool transferDone = false;
    QString settingsResult;
    bool wroteBack = false;
    qint64 historyRow = -1;
    QElapsedTimer attemptClock;
    qint64 bytesSent = 0;
    int lastState = -1;
};
