/*
 * Runs one firmware update as a state machine driven by a 20 ms timer. start() does everything up
 * to the load command in a single call: checks, private copy, history row, server, port lock,
 * command. tick() then waits for the microphone to reappear and polls the flashing session. A
 * failure up to the end of the transfer goes through fail(), a completed transfer through
 * succeed(), and both tear down through endSession(). With a device manager at hand, a settings
 * keeper then follows the restart and restartEnded() gives the final verdict. loadSent divides the
 * run: once it is set, the link has to be resumed and a failed attempt's row stays open.
 */
#include "UpdateJob.h"

#include "DataFile.h"
#include "DeviceMgr.h"
#include "FirmwareFiles.h"
#include "Logger.h"
#include "UpdateCheck.h"
#include "UpdateMessages.h"
#include "Utils.h"
#include "WinSDS.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

namespace {

void debugLog(const QString& text) { TLogger::debug(LogTypes::LogTypeUpdateSessions, text); }

// Short enough that a wait notices the microphone within a pass of the monitor.
constexpr int tickMs = 20;

const char* const keySetName = "keyset1.txt";

// Copies source to target (created private), returning the SHA-256 of what was read; empty on failure.
QByteArray copyHashed(QFile& in, const QString& target, QString& error) {
    // NewOnly makes the open fail when the target already exists, so a copy never overwrites or
    // follows something already in the folder.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = out.errorString();
        return {};
    }
    // Done before the first byte is written, so the content is never on disk under wider
    // permissions.
    makeFilePrivate(out);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            error = in.errorString();
            return {};
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer, n));
        // A short write counts as a failure too; the hash already includes the whole block, so
        // going on would describe bytes the copy lacks.
        if (out.write(buffer, n) != n) {
            error = out.errorString();
            return {};
        }
    }
    // QFile buffers its writes, so a full disk may show up only here; without this check a
    // truncated copy could be reported as complete.
    if (!out.flush()) {
        error = out.errorString();
        return {};
    }
    // An empty source file still gives a 32-byte digest, so an empty return value means failure
    // and nothing else.
    return hash.result();
}

} // namespace

TUpdateJob::TUpdateJob(TUpdateDeviceAccess access, QObject* parent) : QObject(parent), device(std::move(access)) {
    tickTimer.setInterval(tickMs);
    connect(&tickTimer, &QTimer::timeout, this, &TUpdateJob::tick);
}

// The two branches exclude each other: succeed() clears running when it sets transferDone. A job
// destroyed during the transfer leaves its row open only if the load command went out; one
// destroyed during the restart always leaves it open.
TUpdateJob::~TUpdateJob() {
    if (running) {
        endSession();
        completeHistory(TUpdateHistory::resultInterrupted, QStringLiteral("The update was abandoned."),
                        !loadSent);
    } else if (transferDone && currentStep != TStep::Done) {
        // Ended during the restart: the next program that meets the microphone confirms the update and
        // writes back what it reset.
        TLogger::error(
            QStringLiteral("The program ended before the microphone was back from its update") +
            (kept ? QStringLiteral("; settings not written back: ") + kept->describe() : QString()));
        completeHistory(TUpdateHistory::resultInterrupted,
                        QStringLiteral("The program ended before the microphone was back from its update."),
                        false);
    }
    keeper.reset();
}

// Only stores what the caller knows. The row is written by start(), which fills in the file, the
// checksum verdict, the expected version and the kept settings on a copy of this template, so the
// same data serves later starts.
void TUpdateJob::recordHistory(std::shared_ptr<TUpdateHistory> target, const TAttemptStart& microphone) {
    history = std::move(target);
    historyStart = microphone;
}

// Does nothing without a history, when beginAttempt gave no row (-1), or when this start's row is
// already completed, so the first result stands and callers need not check. The duration counts
// from the beginning of start(), so it includes the checks and the copying.
void TUpdateJob::completeHistory(const QString& result, const QString& message, bool over) {
    if (!history || historyRow < 0 || historyCompleted)
        return;
    TAttemptEnd end;
    end.over = over;
    end.result = result;
    end.sessionState = lastState;
    end.message = message;
    end.durationMs = attemptClock.elapsed();
    end.bytesSent = bytesSent;
    history->completeAttempt(historyRow, end);
    historyCompleted = true; // once per start
}

// An access without numConnectedMics counts as no microphone, so the waits run into their timeouts
// instead of calling an empty function.
bool TUpdateJob::micPresent() const { return device.numConnectedMics && device.numConnectedMics() > 0; }

// Signals only real changes. start() sets Idle directly, without a signal, so the first step a
// listener hears of is Pause, or Done when the start fails.
void TUpdateJob::setStep(TStep next) {
    if (currentStep == next)
        return;
    currentStep = next;
    emit stepChanged(next);
}

// A single failed item about the file gives just its short message. Any other failure, or more
// than one, gives the full list: a bad file plus one other fault makes two lines, and the list
// replaces the short message. start() compares the result with the short messages to choose its
// log line, so they must be returned unchanged.
QString TUpdateJob::readinessMessage(const std::vector<TReadinessItem>& items, const QString& path) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("TFirmwareUpdateForm", text); };
    QString message;
    QStringList lines;
    for (const TReadinessItem& item : items) {
        if (item.outcome != TReadinessItem::TOutcome::Failed)
            continue;
        // The item is recognised by its title, which has two variants; both are compared because
        // the item doesn't say which one it was made with.
        const bool fileItem = item.title == UpdateReadiness::firmwareFileTitle(true) ||
                              item.title == UpdateReadiness::firmwareFileTitle(false);
        if (fileItem && message.isEmpty())
            message = isFlashableFile(path) ? UpdateMessages::sampleFile : UpdateMessages::invalidFile;
        // The three texts go into one arg() call, which replaces all markers in a single pass;
        // chained calls would also substitute a "%2" that happens to stand in a title or detail.
        lines << tr("%1: %2.\r    Fix: %3.").arg(item.title, item.detail, item.fix);
    }
    if (message.isEmpty() || lines.size() > 1)
        message = tr("The microphone is not ready for an update:") + QStringLiteral("\r\r") +
                  lines.join(QStringLiteral("\r"));
    return message;
}

void TUpdateJob::removeAbandonedCopies() {
    // The folder's name carries the process that made it; one whose process is gone (killed mid-update)
    // is removed. Links are never followed.
    const QDir data(TUpdateCheck::dataFolder());
    static const QRegularExpression named(QStringLiteral("^flash-([0-9]+)-.{6}$"));
    for (const QFileInfo& entry :
         data.entryInfoList({QStringLiteral("flash-*")}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden)) {
        // For "flash-1234-Ab3dEf" the captured process id is 1234. A folder whose process still
        // runs, this program's own included, is kept, as is any name that doesn't fit the pattern
        // exactly.
        const QRegularExpressionMatch m = named.match(entry.fileName());
        if (!m.hasMatch() || isProcessAlive(m.captured(1).toLongLong()))
            continue;
        if (QDir(entry.absoluteFilePath()).removeRecursively())
            TLogger::info(QStringLiteral("Removed the copy of an update whose program is gone: ") +
                          entry.fileName());
    }
}

bool TUpdateJob::makePrivateCopy(const QString& path, QString& message) {
    removeAbandonedCopies();
    // A folder of the job's own in the data folder: the library serves the file's folder (the file and
    // the key set), and nothing else may replace or delete the file there while the loader reads it.
    copyFolder = std::make_unique<QTemporaryDir>(
        TUpdateCheck::dataFolder() +
        QStringLiteral("flash-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    QString error;
    if (!copyFolder->isValid()) {
        error = copyFolder->errorString();
    } else {
        const QFileInfo info(path);
        // The copy keeps the original file name, because the load command names the file and the
        // loader asks the server for it by that name.
        servedFile = copyFolder->filePath(info.fileName());
        QFile in(info.absoluteFilePath());
        const QByteArray read =
            in.open(QIODevice::ReadOnly) ? copyHashed(in, servedFile, error) : QByteArray();
        // copyHashed() was not called in this case, so the reason has to come from the source file
        // itself.
        if (!in.isOpen())
            error = in.errorString();
        servedSha256 = QString::fromLatin1(read.toHex());
        // Reads the copy back from disk and compares it with the hash of the bytes read from the
        // source, so a copy damaged on the way is refused before anything reaches the microphone.
        // copyHashed() has closed its output by then.
        if (!read.isEmpty() && TUpdateHistory::fileSha256(servedFile) != servedSha256)
            error = QStringLiteral("the copy differs from what was read");
        // The key set sits in the data folder, which others may have been able to change: it is taken
        // only from a folder of ours, never through a link.
        const TDataFolder source(info.absolutePath());
        bool exists = false;
        // If the check reports no error but exists stays false, the update goes on without a key
        // set.
        if (error.isEmpty() && source.checkRegular(QLatin1String(keySetName), exists, error) && exists) {
            QFile keySet;
            // The hash is not needed here; a failed copy is noticed through error, which the test
            // below turns into a failure of the whole preparation.
            if (source.openFile(QLatin1String(keySetName), QIODevice::ReadOnly, keySet, error))
                copyHashed(keySet, copyFolder->filePath(QLatin1String(keySetName)), error);
        }
    }
    if (error.isEmpty())
        return true;
    TLogger::error(QStringLiteral("Update file not copied for the update: \"") + path + QStringLiteral("\": ") + error);
    message = UpdateMessages::fileNotAccessible;
    // Without a copy there is no served file: start() reads the outcome from the return value and
    // names the original path in the history row instead.
    servedFile.clear();
    copyFolder.reset();
    return false;
}

// A call during a running transfer is turned away before it touches any state. During the restart
// step running is already false, so a new start is accepted then and drops the keeper of the
// previous update.
bool TUpdateJob::start(const QString& path, int portNumber) {
    if (running)
        return false;
    // Every start begins afresh: nothing of an earlier run carries over.
    endSession();
    keeper.reset();
    updateLock.release();
    running = true;
    loadSent = false;
    currentStep = TStep::Idle;
    port = portNumber;
    bytesSent = 0;
    lastState = -1;
    historyRow = -1;
    historyCompleted = false;
    versionAfter.clear();
    expectedVersion.clear();
    transferDone = false;
    settingsResult.clear();
    wroteBack = false;
    servedFile.clear();
    servedSha256.clear();
    copyFolder.reset();
    checked.clear();
    loadRetried = false;
    attemptClock.start();

    const QFileInfo info(path);
    if (isFirmwareFileName(info.fileName())) {
        THLVersionNumber version;
        versionFromFileName(info.fileName(), version);
        expectedVersion = version.toShortString();
    }
    if (readiness)
        checked = readiness();
    // The checks may let events through, and requestStop() can then end the job from inside them.
    // fail() has already reported that end, and no history row exists yet.
    if (!running)
        return false; // stopped while the checks ran
    const bool ready = UpdateReadiness::allPassed(checked);
    QString message;
    const bool copied = ready && makePrivateCopy(path, message);
    // The row is written even when the checks or the copy failed, so refused attempts are recorded
    // too. It comes after the copying so that it can name the private copy, the file that is
    // really served.
    if (history) {
        TAttemptStart attempt = historyStart;
        attempt.filePath = copied ? servedFile : info.absoluteFilePath();
        // The published sum is looked up for the original path but compared with the hash of the
        // copied bytes, so a change to the original after the copying cannot affect the answer.
        attempt.sumChecked =
            copied && TUpdateCheck::matchesPublishedSum(info.absoluteFilePath(), servedSha256);
        attempt.expectedVersion = expectedVersion;
        // Stored before the load command: a program that ends after it leaves them for the next one.
        attempt.keptSettings = kept ? kept->toText() : QString();
        historyRow = history->beginAttempt(attempt);
    }
    if (!ready) {
        message = readinessMessage(checked, path);
        if (message == UpdateMessages::invalidFile)
            TLogger::error(QStringLiteral("Not a firmware file: \"") + path + QLatin1Char('"'));
        else if (message == UpdateMessages::sampleFile)
            TLogger::error(QStringLiteral("Sample firmware file refused for a real microphone: \"") + path +
                           QLatin1Char('"'));
        fail(message);
        return false;
    }
    // Comes before the test of copied, so an unsuitable file that also could not be copied is
    // reported as invalid rather than as inaccessible. When there is a copy, the copy is judged,
    // not the original.
    if (!isFlashableFile(copied ? servedFile : path)) {
        TLogger::error(QStringLiteral("Not a firmware file: \"") + path + QLatin1Char('"'));
        fail(UpdateMessages::invalidFile);
        return false;
    }
    if (!copied) {
        fail(message);
        return false;
    }
    if (isSampleFirmwareFile(servedFile) && !(device.isSimulated && device.isSimulated(port))) {
        // Sample files hold no firmware; only the simulator may take one.
        TLogger::error(QStringLiteral("Sample firmware file refused for a real microphone: \"") + path +
                       QLatin1Char('"'));
        fail(UpdateMessages::sampleFile);
        return false;
    }
    debugLog(QStringLiteral("Update Start Server: ") + servedFile);
    const quint8 result = WinSDS::serverControl(WinSDS::serverStartCommand, servedFile, WinSDS::logFilePath(),
                                                QStringLiteral("StartServer"));
    debugLog(QStringLiteral("Update Start Server Result: ") + QString::number(result));
    if (result != WinSDS::resultSuccess) {
        fail(result == WinSDS::resultFileNotAccessible ? UpdateMessages::fileNotAccessible
                                                       : UpdateMessages::serverError);
        return false;
    }
    // From here on every failure must stop the server; endSession() does so only when this flag is
    // set.
    serverStarted = true;

    if (!updateLock.acquire(TPortLock::updateKey(port))) {
        TLogger::error(QStringLiteral("Update refused: the microphone is being updated by ") +
                       updateLock.holderText());
        fail(UpdateMessages::contactLost);
        return false;
    }
    debugLog(QStringLiteral("Update sending uload command"));
    if (!device.connectToDevice || !device.connectToDevice(port)) {
        fail(UpdateMessages::contactLost);
        return false;
    }
    const bool sent = device.sendString &&
                      device.sendString(TDeviceManager::loaderCommand(info.fileName()), TDeviceManager::tagSetName);
    // The port is closed whether or not the command was written, so a failed send doesn't leave it
    // open.
    if (device.disconnectFromDevice)
        device.disconnectFromDevice();
    if (!sent) {
        fail(UpdateMessages::commandNotSent);
        return false;
    }
    // Set only after a complete send. From here fail() resumes the link and leaves the row open,
    // requestStop() no longer stops the job, and the destructor leaves the row for a later
    // program.
    loadSent = true;
    if (history)
        history->setStage(historyRow, TUpdateHistory::stageLoaderCommand);
    if (device.suspend)
        device.suspend();
    // The overall limit counts from the load command, not from the start of the checks. With the
    // default timings the waits take at most 3 + 5 + 30 = 38 s of the 60 s, which leaves at least
    // 22 s for the session.
    overallClock.start();
    stepClock.start();
    setStep(TStep::Pause);
    emit statusChanged(UpdateMessages::initializing);
    tickTimer.start();
    return true;
}

bool TUpdateJob::requestStop() {
    if (!running)
        return false;
    if (loadSent)
        return true; // the microphone is in its loader: only the flash's own end leaves it usable
    TLogger::error(QStringLiteral("Update abandoned: the program is ending."));
    fail(QStringLiteral("The program ended before the update started."), TUpdateHistory::resultInterrupted);
    return false;
}

void TUpdateJob::tick() {
    if (!running)
        return;
    // Checked before the step is looked at, so the limit holds for the waits and the session
    // alike, whatever state the session last reported.
    if (overallClock.elapsed() >= timings.overallTimeoutMs) {
        debugLog(QStringLiteral("Update Terminating Session"));
        fail(UpdateMessages::timedOut);
        return;
    }
    QString message;
    switch (currentStep) {
    case TStep::Pause:
        if (stepClock.elapsed() < timings.pauseAfterLoadMs)
            return;
        setStep(TStep::FirstWait);
        emit statusChanged(UpdateMessages::waitingForMicrophone);
        debugLog(QStringLiteral("Wait for device to appear."));
        // The first wait gets its full time, not what the pause left over. Falling through looks
        // for the microphone in this same tick.
        stepClock.restart();
        [[fallthrough]];
    case TStep::FirstWait:
        if (!micPresent()) {
            if (stepClock.elapsed() < timings.firstWaitMs)
                return;
            TLogger::error(QStringLiteral("Timeout Waiting for device to appear."));
            debugLog(QStringLiteral("Device did not appear."));
            setStep(TStep::SecondWait);
            emit replugNeeded();
            debugLog(QStringLiteral("Wait for device to appear, again."));
            stepClock.restart();
            return;
        }
        // Leaving the switch by break means the microphone is there; the code below the switch
        // then starts the session. All other paths return.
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
        // The timer ticks every 20 ms and the default poll interval is 50 ms, so the session is
        // asked at about every third tick.
        if (stepClock.elapsed() < timings.statusPollMs)
            return;
        stepClock.restart();
        const quint8 state = WinSDS::sessionStatus(session, QStringLiteral("statusTimerTimer"));
        // Kept for the history row, which therefore shows the last state polled, or -1 when no
        // session was ever polled.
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
            bytesSent = WinSDS::progressDone(session);
            emit progress(bytesSent, WinSDS::progressTotal(session));
            return;
        case WinSDS::stateSucceeded:
            debugLog(QStringLiteral("Update Succeeded"));
            // Progress is read while the session still exists, since succeed() ends it. The
            // maximum keeps the count from falling below what an earlier poll reported.
            bytesSent = std::max<qint64>(bytesSent, WinSDS::progressDone(session));
            emit progress(WinSDS::progressTotal(session), WinSDS::progressTotal(session));
            succeed();
            return;
        case WinSDS::stateFailed:
            TLogger::error(QStringLiteral("Update Failed"));
            fail(UpdateMessages::updateFailed);
            return;
        case WinSDS::stateFileError:
            // True means the tick has been dealt with, either by a new load command or by a
            // failure already reported; calling fail() again would emit finished twice.
            if (retryWithThisFile())
                return;
            TLogger::error(QStringLiteral("Update Error: ") + QString::number(state));
            fail(UpdateMessages::updateFailed);
            return;
        case 10:
        case 12:
        case 14:
        case 15:
        case 19:
            TLogger::error(QStringLiteral("Update Error: ") + QString::number(state));
            fail(UpdateMessages::updateFailed);
            return;
        default:
            TLogger::error(QStringLiteral("Update Unknown Status: ") + QString::number(state));
            fail(UpdateMessages::updateFailed);
            return;
        }
    }
    // These steps need nothing from the timer: endSession() stops it before Restart, Restore or
    // Done is reached.
    case TStep::Idle:
    case TStep::Restart:
    case TStep::Restore:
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
    setStep(TStep::Session);
    stepClock.restart();
}

// Handles one case only: a status text "File not found: X" where X looks like an update file and
// differs from the one served. If X is the served file's own name, ignoring case, sending the same
// command again would change nothing, so the error stands.
bool TUpdateJob::retryWithThisFile() {
    // A loader left by an interrupted update asks again for that update's file, which it was told last;
    // it is refused, which ends the loader's attempt, and the microphone (now asking for an update) is
    // told this update's file once more.
    const QString text = WinSDS::statusText(session);
    const QString prefix = QStringLiteral("File not found: ");
    if (loadRetried || !text.startsWith(prefix))
        return false;
    const QString asked = text.mid(prefix.size());
    const QString ours = QFileInfo(servedFile).fileName();
    const bool updateFile =
        isFirmwareFileName(asked) || asked.compare(baseUpdateFileName, Qt::CaseInsensitive) == 0;
    if (!updateFile || asked.compare(ours, Qt::CaseInsensitive) == 0)
        return false;
    // One retry per start. Each retry restarts the overall limit, so without this flag a loader
    // that keeps asking for the wrong file would keep the job running for ever.
    loadRetried = true;
    TLogger::info(QStringLiteral("The loader asked for \"") + asked +
                  QStringLiteral("\", the file of an earlier update: it is sent the load command for ") +
                  ours + QStringLiteral(" again"));
    WinSDS::sessionStop(session, QStringLiteral("retryWithThisFile"));
    // Cleared so that endSession() doesn't stop the same session twice if the send fails. The
    // server and the private copy stay, as the loader will ask for the file again.
    session = nullptr;
    bool sent = device.connectToDevice && device.connectToDevice(port);
    sent = sent && device.sendString &&
           device.sendString(TDeviceManager::loaderCommand(ours), TDeviceManager::tagSetName);
    if (device.disconnectFromDevice)
        device.disconnectFromDevice();
    if (!sent) {
        fail(UpdateMessages::commandNotSent);
        return true;
    }
    // The waits start over for the loader's return, the overall limit too.
    overallClock.restart();
    stepClock.restart();
    setStep(TStep::Pause);
    emit statusChanged(UpdateMessages::initializing);
    return true;
}

// On true, session holds a started session in an accepted state. On false it is null again, a
// session that began in another state has been stopped, and message holds the user's text.
bool TUpdateJob::startSession(QString& message) {
    const QString description = WinSDS::sessionDescription(port);
    debugLog(QStringLiteral("Update Start Session: ") + description);
    session = WinSDS::sessionStart(description, QStringLiteral("startSession"));
    if (session) {
        const quint32 state = WinSDS::sessionState(session);
        if (state == WinSDS::stateIdle || state == 1 || state == WinSDS::stateWaiting)
            return true;
        TLogger::error(QStringLiteral("Update Start Session Error: ") + QString::number(state));
        WinSDS::sessionStop(session, QStringLiteral("startSession for stop"));
    } else {
        TLogger::error(QStringLiteral("Update Start Session Error"));
    }
    session = nullptr;
    message = UpdateMessages::sessionNotStarted;
    return false;
}

// Can be called at any time and repeatedly, since each part is released only if it is held. The
// order matters: first the session, then the server, and last the folder the server reads from.
// The port lock is left alone because after a successful transfer it must still cover the restart.
void TUpdateJob::endSession() {
    tickTimer.stop();
    if (session)
        WinSDS::sessionStop(session, QStringLiteral("endSession"));
    session = nullptr;
    if (serverStarted) {
        debugLog(QStringLiteral("Update Stop Server"));
        WinSDS::serverControl(WinSDS::serverStopCommand, QString(), QString(), QStringLiteral("StopServer"));
        serverStarted = false;
    }
    copyFolder.reset(); // the private copy goes with the server that served it
}

void TUpdateJob::succeed() {
    endSession();
    running = false;
    transferDone = true;
    // The keeper set up below meets the microphone through the device manager, so the link has to
    // be resumed first.
    if (device.resume)
        device.resume();
    if (!(device.manager && device.manager())) {
        // Nothing to meet the microphone again with: the transfer is all there is to know.
        completeHistory(TUpdateHistory::resultSucceeded, UpdateMessages::succeeded);
        setStep(TStep::Done);
        emit finished(true, UpdateMessages::succeeded);
        return;
    }
    if (history)
        history->setStage(historyRow, TUpdateHistory::stageTransferred);
    // Called before transferred is emitted, so a listener already finds the job in the Restart
    // step. The history row is still not completed; restartEnded() does that.
    followRestart();
    emit transferred();
}

void TUpdateJob::followRestart() {
    // The transfer ends before the microphone restarts: it leaves USB a moment after the last block and
    // comes back with its new firmware. Only a summary after that tells its version and settings.
    keeper = std::make_unique<TSettingsKeeper>(*device.manager(), kept, timings.restartWaitMs);
    keeper->awaitRestart(timings.leaveWaitMs);
    keeper->setReopenAfter(timings.reopenAfterMs);
    connect(keeper.get(), &TSettingsKeeper::microphoneBack, this, [this] {
        // Back in its normal mode: other programs may open its port again.
        updateLock.release();
        // Without kept settings there is nothing to write back, and the step stays Restart until
        // the keeper finishes.
        if (kept)
            setStep(TStep::Restore);
    });
    // Not from inside the manager's notification, which may still be handling the summary.
    connect(keeper.get(), &TSettingsKeeper::finished, this, &TUpdateJob::restartEnded, Qt::QueuedConnection);
    setStep(TStep::Restart);
}

// A call for help outweighs everything, even a matching version. A missing version means the
// update is not confirmed. Versions are compared as numbers, not as text, and without an expected
// version any version that was reported is accepted.
QString TUpdateJob::verdictAfterRestart(bool calledForHelp) const {
    if (calledForHelp)
        return UpdateMessages::stillNeedsUpdate;
    if (versionAfter.isEmpty())
        return UpdateMessages::notConfirmed;
    if (!expectedVersion.isEmpty() &&
        !THLVersionNumber(versionAfter).equalTo(THLVersionNumber(expectedVersion)))
        return UpdateMessages::cameBackWith.arg(versionAfter, expectedVersion);
    return {};
}

void TUpdateJob::restartEnded(bool ok, const QString& text) {
    // The call is queued, so it can arrive after a new start() has already dropped the keeper;
    // that older end is ignored.
    if (!keeper)
        return;
    versionAfter = keeper->firmwareVersionAfter();
    wroteBack = keeper->wroteBack();
    const bool helpCalled = keeper->calledForHelp();
    settingsResult = text;
    // Everything needed has been read from the keeper by now. Destroying it here relies on the
    // queued connection; called directly, this would delete the keeper inside its own signal.
    keeper.reset();
    // Needed for the case where the microphone never came back, when the lock was not released on
    // its return.
    updateLock.release();
    const QString failure = verdictAfterRestart(helpCalled);
    if (!failure.isEmpty())
        TLogger::error(QStringLiteral("Error Msg: ") + failure);
    if (history && historyRow >= 0) {
        if (!versionAfter.isEmpty())
            history->setVersionAfter(historyRow, versionAfter);
        if (kept)
            history->setSettingsRestored(historyRow, text);
    }
    // Success depends on the verdict alone. Settings that could not be written back don't turn a
    // confirmed update into a failed one; they are reported separately through settingsChecked.
    completeHistory(failure.isEmpty() ? TUpdateHistory::resultSucceeded : TUpdateHistory::resultFailed,
                    failure.isEmpty() ? UpdateMessages::succeeded : failure);
    // Set before the signals, so a listener that asks isDone() gets true.
    setStep(TStep::Done);
    if (kept)
        emit settingsChecked(ok, text);
    emit finished(failure.isEmpty(), failure.isEmpty() ? UpdateMessages::succeeded : failure);
}

// The end of every attempt that fails before its transfer is complete. A failure before the load
// command closes the row for good and never resumes a link that was not suspended; one after it,
// such as a timeout, leaves the row open. All state is settled before finished is emitted, and the
// callers return straight afterwards.
void TUpdateJob::fail(const QString& message, const QString& result) {
    const bool wasSuspended = loadSent;
    endSession();
    // Over: whatever is left of the microphone (perhaps its loader) is free for the next update, from
    // whichever program.
    updateLock.release();
    running = false;
    TLogger::error(QStringLiteral("Error Msg: ") + message);
    // As after a success: the link is back before the end is told.
    if (wasSuspended && device.resume)
        device.resume();
    // Sent to its loader and not back: what it may have lost is for the program that meets it again.
    completeHistory(result, message, !wasSuspended);
    setStep(TStep::Done);
    emit finished(false, message);
}
