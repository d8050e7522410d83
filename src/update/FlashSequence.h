#pragma once
// One firmware update of one microphone, without a window: the flashing library's server on the file,
// the load command over the serial link, the wait for the microphone to come back as its loader (and a
// second, longer wait after asking for a replug), the flashing session polled to its end, all within
// the overall limit. The command line runs it; its steps, log lines and limits are the update
// dialog's.

#include "DistributionServer.h"
#include "UpdateHistory.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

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
    // The microphone's port belongs to a simulated microphone, never real hardware. Unset counts as
    // real.
    std::function<bool()> isSimulated;
};

class TFlashSequence : public QObject {
    Q_OBJECT

public:
    // Waits and limits in milliseconds, as the update dialog's.
    struct TTimings {
        int pauseAfterLoadMs = 3000;
        int firstWaitMs = 5000;
        int secondWaitMs = 30000;
        int statusPollMs = 50;
        int overallTimeoutMs = 60000;
    };

    explicit TFlashSequence(TUpdateDeviceAccess device, QObject* parent = nullptr);
    ~TFlashSequence() override;

    TTimings timings;

    // Starts the update of the microphone on portNumber with the file at path. False when it ended at
    // once (finished has then been emitted).
    bool start(const QString& path, int portNumber);
    bool isRunning() const { return running; }

    // Records each start in history (not owned, may be null): the row is written as "running" before
    // anything is sent and completed when the update ends. microphone says what the caller knows of
    // it (serial number, product, version); the file comes from start().
    void recordHistory(TUpdateHistory* history, const TAttemptStart& microphone);
    // The row of the last start, -1 when none was written.
    qint64 historyId() const { return historyRow; }

signals:
    // "Initializing...", "Waiting for microphone...", "Waiting for request...", "Transferring...".
    void statusChanged(const QString& text);
    // The microphone did not come back in the first wait: ask the user to unplug and plug it in.
    void replugNeeded();
    void progress(qint64 done, qint64 total);
    // The end. message is the user's text (success or the reason of the failure).
    void finished(bool success, const QString& message);

private:
    enum class TStep { Idle, Pause, FirstWait, SecondWait, Session, Done };

    void tick();
    void fail(const QString& message);
    void succeed();
    bool startSession(QString& message);
    void endSession();
    bool micPresent() const;
    void completeHistory(const QString& result, const QString& message);

    TUpdateDeviceAccess device;
    int port = 0;
    bool running = false;
    TStep step = TStep::Idle;
    QTimer tickTimer;
    QElapsedTimer stepClock;
    QElapsedTimer overallClock;
    pwsdsSession_t session = nullptr;
    bool serverStarted = false;

    TUpdateHistory* history = nullptr;
    TAttemptStart historyStart;
    qint64 historyRow = -1;
    QElapsedTimer attemptClock;
    qint64 bytesSent = 0;
    int lastState = -1;
};
