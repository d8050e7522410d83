/*
 * Runs a firmware update as a state machine driven by a timer. start() checks the file, starts the
 * library's server, sends the load command over the device link and arms the timer; tick() then
 * moves from the pause through one or two waits for the microphone to the polled flashing session.
 * Once start() has marked the update as running, it ends through succeed() or fail(), which
 * release the session and server through endSession(), complete the history row and emit finished,
 * or through the destructor, which emits nothing. The timer, the slots and the device callbacks
 * share the object's state without locks, so it belongs to one thread.
 */
#include "FlashSequence.h"

#include "DeviceMgr.h"
#include "FirmwareFiles.h"
#include "Logger.h"
#include "UpdateCheck.h"
#include "UpdateMessages.h"
#include "WinSDS.h"

#include <QFileInfo>

#include <algorithm>

namespace {

void debugLog(const QString& text) { TLogger::debug(LogTypes::LogTypeUpdateSessions, text); }

// Short enough that a wait notices the microphone within a pass of the monitor.
constexpr int tickMs = 20;

} // namespace

TFlashSequence::TFlashSequence(TUpdateDeviceAccess access, QObject* parent)
    : QObject(parent), device(std::move(access)) {
    tickTimer.setInterval(tickMs);
    connect(&tickTimer, &QTimer::timeout, this, &TFlashSequence::tick);
}

// An update still running is closed down and its row marked as interrupted, so that it does not
// stay "running". After succeed() or fail() there is nothing left to do.
TFlashSequence::~TFlashSequence() {
    if (running) {
        endSession();
        completeHistory(TUpdateHistory::resultInterrupted, QStringLiteral("The update was abandoned."));
    }
}

void TFlashSequence::recordHistory(TUpdateHistory* target, const TAttemptStart& microphone) {
    history = target;
    historyStart = microphone;
}

// Does nothing without a history or a written row. The session state stays -1 when the update
// ended before the first poll, which tells such a failure from one the library reported.
void TFlashSequence::completeHistory(const QString& result, const QString& message) {
    if (!history || historyRow < 0)
        return;
    TAttemptEnd end;
    end.result = result;
    end.sessionState = lastState;
    end.message = message;
    end.durationMs = attemptClock.elapsed();
    end.bytesSent = bytesSent;
    history->completeAttempt(historyRow, end);
}

bool TFlashSequence::micPresent() const { return device.numConnectedMics && device.numConnectedMics() > 0; }

// A call during a running update returns false and changes nothing, without a signal. On the other
// false returns fail() has already emitted finished before the caller gets the result.
bool TFlashSequence::start(const QString& path, int portNumber) {
    if (running)
        return false;
    running = true;
    port = portNumber;
    const QFileInfo info(path);
    historyRow = -1;
    bytesSent = 0;
    lastState = -1;
    attemptClock.start();
    // The row is begun before the file is checked, so a refused file leaves a failed attempt in
    // the history too.
    if (history) {
        TAttemptStart attempt = historyStart;
        attempt.filePath = info.absoluteFilePath();
        historyRow = history->beginAttempt(attempt);
    }
    if (!isFlashableFile(path)) {
        TLogger::error(QStringLiteral("Not a firmware file: \"") + path + QLatin1Char('"'));
        fail(UpdateMessages::invalidFile);
        return false;
    }
    if (isSampleFirmwareFile(path) && !(device.isSimulated && device.isSimulated())) {
        TLogger::error(QStringLiteral("Sample firmware file refused for a real microphone: \"") + path +
                       QLatin1Char('"'));
        fail(UpdateMessages::sampleFile);
        return false;
    }
    debugLog(QStringLiteral("Update Start Server: ") + info.absoluteFilePath());
    // The server comes up before the load command is sent, so a server that will not start leaves
    // the microphone untouched.
    const quint8 result = WinSDS::serverControl(WinSDS::serverStartCommand, info.absoluteFilePath(),
                                                WinSDS::logFilePath(), QStringLiteral("StartServer"));
    debugLog(QStringLiteral("Update Start Server Result: ") + QString::number(result));
    if (result != WinSDS::resultSuccess) {
        fail(result == WinSDS::resultFileNotAccessible ? UpdateMessages::fileNotAccessible
                                                       : UpdateMessages::serverError);
        return false;
    }
    // From here on endSession() has a server to stop; the failures above leave this false and send
    // no stop command.
    serverStarted = true;

    debugLog(QStringLiteral("Update sending uload command"));
    // An unset callback counts as a failed connection, just as an unset sendString below counts as
    // a command not sent.
    if (!device.connectToDevice || !device.connectToDevice(port)) {
        fail(UpdateMessages::contactLost);
        return false;
    }
    // The result is kept rather than acted on at once, so that the link is closed whether or not
    // the command went out.
    const bool sent = device.sendString &&
                      device.sendString(TDeviceManager::loaderCommand(info.fileName()), TDeviceManager::tagSetName);
    if (device.disconnectFromDevice)
        device.disconnectFromDevice();
    if (!sent) {
        fail(UpdateMessages::commandNotSent);
        return false;
    }
    if (device.suspend)
        device.suspend();
    emit statusChanged(UpdateMessages::initializing);
    // The overall limit counts from here, after the command was sent, whereas attemptClock, which
    // gives the history its duration, has run since the start of the attempt.
    overallClock.start();
    stepClock.start();
    step = TStep::Pause;
    tickTimer.start();
    return true;
}

void TFlashSequence::tick() {
    if (!running)
        return;
    // Tested before the step, so it also cuts off a transfer in progress. With the default timings
    // the pause and both waits can use 3 + 5 + 30 = 38 seconds, which leaves about 22 of the 60
    // for the session.
    if (overallClock.elapsed() >= timings.overallTimeoutMs) {
        debugLog(QStringLiteral("Update Terminating Session"));
        fail(UpdateMessages::timedOut);
        return;
    }
    QString message;
    switch (step) {
    case TStep::Pause:
        if (stepClock.elapsed() < timings.pauseAfterLoadMs)
            return;
        emit statusChanged(UpdateMessages::waitingForMicrophone);
        debugLog(QStringLiteral("Wait for device to appear."));
        step = TStep::FirstWait;
        stepClock.restart();
        // The microphone is looked for in this same tick; if it is already there, the session
        // starts without a further wait.
        [[fallthrough]];
    case TStep::FirstWait:
        if (!micPresent()) {
            if (stepClock.elapsed() < timings.firstWaitMs)
                return;
            TLogger::error(QStringLiteral("Timeout Waiting for device to appear."));
            debugLog(QStringLiteral("Device did not appear."));
            emit replugNeeded();
            debugLog(QStringLiteral("Wait for device to appear, again."));
            step = TStep::SecondWait;
            stepClock.restart();
            return;
        }
        // Leaving the switch with break means that the microphone is present, and leads to
        // startSession() below; the other paths return.
        break;
    case TStep::SecondWait:
        if (!micPresent()) {
            if (stepClock.elapsed() < timings.secondWaitMs)
                return;
            TLogger::error(QStringLiteral("Timeout Waiting for device to appear 2nd time."));
            debugLog(QStringLiteral("Error starting update."));
            fail(UpdateMessages::updateFailed);
            return;
        }
        break;
    case TStep::Session: {
        // Ticks come every 20 ms, so with the default 50 ms the status is polled on about every
        // third tick, some 60 ms apart.
        if (stepClock.elapsed() < timings.statusPollMs)
            return;
        stepClock.restart();
        const quint8 state = WinSDS::sessionStatus(session, QStringLiteral("statusTimerTimer"));
        lastState = state;
        switch (state) {
        case WinSDS::stateIdle:
        case WinSDS::stateWaiting:
            debugLog(QStringLiteral("Update Idle: ") + QString::number(state));
            emit statusChanged(UpdateMessages::waitingForRequest);
            return;
        case WinSDS::stateTransferring:
            debugLog(QStringLiteral("Update Active: ") + WinSDS::statusText(session));
            emit statusChanged(UpdateMessages::transferring);
            // Kept in the member so that a later failure or timeout can still record how far the
            // transfer got.
            bytesSent = WinSDS::progressDone(session);
            emit progress(bytesSent, WinSDS::progressTotal(session));
            return;
        case WinSDS::stateSucceeded:
            debugLog(QStringLiteral("Update Succeeded"));
            // The count never falls below the last one polled. The session must be asked before
            // succeed(), which stops it and clears the pointer.
            bytesSent = std::max<qint64>(bytesSent, WinSDS::progressDone(session));
            // Total is sent for both values, so that a progress display ends full whatever the
            // last poll showed.
            emit progress(WinSDS::progressTotal(session), WinSDS::progressTotal(session));
            succeed();
            return;
        case WinSDS::stateFailed:
            TLogger::error(QStringLiteral("Update Failed"));
            fail(UpdateMessages::updateFailed);
            return;
        default:
            TLogger::error(QStringLiteral("Update Error: ") + QString::number(state));
            fail(UpdateMessages::updateFailed);
            return;
        }
    }
    case TStep::Idle:
    case TStep::Done:
        return;
    }
    // Back on USB.
    debugLog(QStringLiteral("Device appeared, starting session."));
    if (!startSession(message)) {
        debugLog(QStringLiteral("Error starting update."));
        fail(message);
        return;
    }
    step = TStep::Session;
    stepClock.restart();
}

// Opens the session on the port given to start(). It counts as started only in one of the accepted
// early states; otherwise session is null again on return and message holds the user's text.
bool TFlashSequence::startSession(QString& message) {
    const QString description = WinSDS::sessionDescription(port);
    debugLog(QStringLiteral("Update Start Session: ") + description);
    session = WinSDS::sessionStart(description, QStringLiteral("startSession"));
    if (session) {
        const quint32 state = WinSDS::sessionState(session);
        if (state == WinSDS::stateIdle || state == 1 || state == WinSDS::stateWaiting)
            return true;
        TLogger::error(QStringLiteral("Update Start Session Error: ") + QString::number(state));
        // Stopped here and cleared below, so that the endSession() reached through fail() does not
        // stop the same session twice.
        WinSDS::sessionStop(session, QStringLiteral("startSession for stop"));
    } else {
        TLogger::error(QStringLiteral("Update Start Session Error"));
    }
    session = nullptr;
    message = UpdateMessages::sessionNotStarted;
    return false;
}

// Stops the timer first, then the session, then the server that serves it. Clearing session and
// serverStarted makes a second call harmless, and lets it be used from any stage of the update.
void TFlashSequence::endSession() {
    tickTimer.stop();
    if (session)
        WinSDS::sessionStop(session, QStringLiteral("endSession"));
    session = nullptr;
    if (serverStarted) {
        debugLog(QStringLiteral("Update Stop Server"));
        WinSDS::serverControl(WinSDS::serverStopCommand, QString(), QString(), QStringLiteral("StopServer"));
        serverStarted = false;
    }
}

// finished is emitted last: a slot connected to it finds isRunning() false, the library released
// and the history row completed.
void TFlashSequence::succeed() {
    endSession();
    step = TStep::Done;
    running = false;
    if (device.resume)
        device.resume();
    completeHistory(TUpdateHistory::resultSucceeded, UpdateMessages::succeeded);
    emit finished(true, UpdateMessages::succeeded);
}

// Ends the update from any stage, including from within start() before the timer runs. The same
// text goes to the log, the history and the user, and finished again comes last.
void TFlashSequence::fail(const QString& message) {
    const bool wasSuspended = step != TStep::Idle;
    endSession();
    step = TStep::Done;
    running = false;
    TLogger::error(QStringLiteral("Error Msg: ") + message);
    if (wasSuspended && device.resume)
        device.resume();
    completeHistory(TUpdateHistory::resultFailed, message);
    emit finished(false, message);
}
