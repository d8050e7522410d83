#include "FirmwareUpdateFrm.h"

#include "DeviceAccess.h"
#include "FirmwareFiles.h"
#include "Logger.h"
#include "ModalResult.h"
#include "Pictures.h"
#include "PortSource.h"
#include "UpdateCheck.h"
#include "UpdateMessages.h"
#include "UpdateSwitches.h"
#include "UtilsGui.h"
#include "WinSDS.h"
#include "ui_FirmwareUpdateFrm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

const QString readyTitle = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "Ready to update your microphone. \r\n\r\nClick Start Update to begin."));
const QString replugTitle = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "Disconnect the microphone from the computer, then reconnect the microphone to continue the update."));
const QString runningTitle = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "Update in progress, please wait...\r\rDo not disconnect the microphone."));

void debugLog(const QString& text) { TLogger::debug(LogTypes::LogTypeUpdateSessions, text); }

QEvent::Type eventType(int message) { return static_cast<QEvent::Type>(QEvent::User + message); }

// A posted message; the state it carries is for the log reader only.
class TUpdateEvent : public QEvent {
public:
    TUpdateEvent(int message, int state) : QEvent(eventType(message)), state(state) {}
    const int state;
};

} // namespace

TUpdateDeviceAccess& TFirmwareUpdateForm::defaultDeviceAccess() {
    // The program's device manager and its serial link, looked up at each call.
    static TUpdateDeviceAccess access{
        [](int port) {
            TCommsModule* comms = deviceManager().comms();
            return comms && comms->connectToDevice(port);
        },
        [](const QString& text, int tag) {
            TCommsModule* comms = deviceManager().comms();
            return comms && comms->sendString(text, tag);
        },
        [] {
            if (TCommsModule* comms = deviceManager().comms())
                comms->disconnectFromDevice();
        },
        [] { deviceManager().Suspend(); },
        [] { deviceManager().Resume(); },
        [] { return deviceManager().numConnectedMics(); },
        [] {
            const TCommsModule* comms = deviceManager().comms();
            return comms && comms->ports().isSimulated();
        },
    };
    return access;
}

TFirmwareUpdateForm::TFirmwareUpdateForm(QWidget* owner)
    : TBaseForm(owner), device(defaultDeviceAccess()), autoStart(hasCommandLineSwitch(updateSwitch)),
      quiet(hasCommandLineSwitch(quietSwitch)), history(std::make_shared<TUpdateHistory>()),
      errorBox(showError), infoBox(showInfo), form(std::make_unique<Ui::TFirmwareUpdateForm>()),
      statusTimer(new QTimer(this)), timeoutTimer(new QTimer(this)) {
    form->setupUi(this);
    formCreated();
    FormCreate();
}

TFirmwareUpdateForm::~TFirmwareUpdateForm() {
    // A dialog destroyed without closing still leaves nothing running.
    if (updateRunning || winSDSSession)
        endSession();
    completeHistory(TUpdateHistory::resultInterrupted);
}

void TFirmwareUpdateForm::beginHistory() {
    if (!history)
        return;
    TAttemptStart attempt = microphone;
    attempt.filePath = QFileInfo(filename).absoluteFilePath();
    attemptClock.start();
    historyRow = history->beginAttempt(attempt);
}

void TFirmwareUpdateForm::completeHistory(const QString& result) {
    if (!history || historyRow < 0)
        return;
    TAttemptEnd end;
    end.result = result;
    end.sessionState = lastState;
    end.message = result == TUpdateHistory::resultSucceeded ? UpdateMessages::succeeded : lastMessage;
    end.durationMs = attemptClock.elapsed();
    end.bytesSent = bytesSent;
    history->completeAttempt(historyRow, end);
    history.reset(); // once per dialog
}

void TFirmwareUpdateForm::FormCreate() {
    // Dialog border, no title-bar buttons: once started it closes only by itself.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(335, 151);
    QPalette band = form->Shape1->palette();
    band.setColor(QPalette::Window, Qt::white);
    form->Shape1->setPalette(band);
    form->Image1->setPixmap(Pictures::pixmap(QStringLiteral("UPDATEICON"), devicePixelRatio()));
    form->titleLabel->setText(displayText(readyTitle));
    QPalette grey = form->statusLabel->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    form->statusLabel->setPalette(grey);
    form->statusLabel->clear();

    statusTimer->setSingleShot(true);
    timeoutTimer->setSingleShot(true);
    connect(statusTimer, &QTimer::timeout, this, &TFirmwareUpdateForm::statusTimerTimer);
    connect(timeoutTimer, &QTimer::timeout, this, &TFirmwareUpdateForm::timeoutTimerTimer);
    connect(form->startBttn, &QPushButton::clicked, this, &TFirmwareUpdateForm::startBttnClick);
    connect(form->cancelBttn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    winSDSSession = nullptr;
}

void TFirmwareUpdateForm::FormShow() {
    QString message;
    // Shown before anything can start: a failed item keeps Start disabled and says its fix.
    checkReadiness(message);
    postMessage(WM_UPDATE_AUTOSTART, 0);
}

std::vector<TReadinessItem> TFirmwareUpdateForm::defaultReadiness(bool localized) const {
    TReadinessInput input;
    input.localized = localized;
    const TCommsModule* comms = deviceManager().comms();
    input.devicePath = comms ? comms->ports().devicePath(portNumber) : QString();
    input.firmwareFile = QFileInfo(filename).absoluteFilePath();
    input.dataFolder = TUpdateCheck::dataFolder();
    const TUSBSerialDeviceInfo* current = deviceManager().currentDevice();
    input.battery = current && current->portNumber() == portNumber ? deviceManager().battery() : -1;
    input.callsForHelp = callsForHelp;
    input.simulated = device.isSimulated && device.isSimulated();
    return UpdateReadiness::check(input);
}

bool TFirmwareUpdateForm::checkReadiness(QString& message) {
    const std::vector<TReadinessItem> items = readiness ? readiness() : defaultReadiness(true);
    // The log stays English whatever language the window speaks; the checks run a second time, for the
    // log's texts, only when the window's are translated.
    const bool translated =
        UpdateReadiness::firmwareFileTitle(true) != UpdateReadiness::firmwareFileTitle(false);
    const QString checklist =
        UpdateReadiness::describe(readiness || !translated ? items : defaultReadiness(false));
    debugLog(QStringLiteral("Update readiness:\n") + checklist);
    if (UpdateReadiness::allPassed(items))
        return true;
    TLogger::error(QStringLiteral("Not ready for an update:\n") + checklist);
    // The file's own faults keep their established messages; the others are listed with their fixes.
    QStringList lines;
    for (const TReadinessItem& item : items) {
        if (item.outcome != TReadinessItem::TOutcome::Failed)
            continue;
        if (item.title == UpdateReadiness::firmwareFileTitle(true) && message.isEmpty())
            message = isFlashableFile(filename) ? UpdateMessages::sampleFile : UpdateMessages::invalidFile;
        lines << tr("%1: %2.\r    Fix: %3.").arg(item.title, item.detail, item.fix);
    }
    const QString listed = tr("The microphone is not ready for an update:") + QStringLiteral("\r\r") +
                           lines.join(QStringLiteral("\r"));
    if (message.isEmpty() || lines.size() > 1)
        message = listed;
    form->startBttn->setEnabled(false);
    if (!readinessLabel) {
        readinessLabel = new QLabel(this);
        readinessLabel->setObjectName(QStringLiteral("readinessLabel"));
        readinessLabel->setWordWrap(true);
        readinessLabel->setTextFormat(Qt::PlainText);
        readinessLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QPalette red = readinessLabel->palette();
        red.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
        readinessLabel->setPalette(red);
    }
    readinessLabel->setText(displayText(listed));
    const int width = 335 - 16;
    const int height = readinessLabel->heightForWidth(width);
    readinessLabel->setGeometry(8, 145, width, height);
    readinessLabel->show();
    setFixedSize(335, 151 + height + 4);
    return false;
}

void TFirmwareUpdateForm::postMessage(int message, int state) {
    QCoreApplication::postEvent(this, new TUpdateEvent(message, state));
}

void TFirmwareUpdateForm::customEvent(QEvent* event) {
    if (event->type() == eventType(WM_UPDATE_AUTOSTART)) {
        // Not through the button: a failed readiness check has disabled it, and the start reports why.
        if (autoStart && !started)
            startBttnClick();
    } else if (event->type() == eventType(WM_UPDATE_SUCCEEDED)) {
        if (finished)
            return;
        endSession();
        completeHistory(TUpdateHistory::resultSucceeded);
        repaint();
        if (!quiet && !endRequested)
            infoBox(UpdateMessages::succeeded);
        done(mrOK);
    } else if (event->type() == eventType(WM_UPDATE_FAILED)) {
        if (finished)
            return;
        endSession();
        reportError(UpdateMessages::updateFailed);
        done(mrAbort);
    } else {
        TBaseForm::customEvent(event);
    }
}

void TFirmwareUpdateForm::closeEvent(QCloseEvent* event) {
    // The system's close request (Alt+F4 and the like) is refused while an update is under way.
    if (started && !finished) {
        event->ignore();
        return;
    }
    TBaseForm::closeEvent(event);
}

void TFirmwareUpdateForm::reject() {
    if (started && !finished)
        return; // Escape does nothing once the update has started
    TBaseForm::reject();
}

bool TFirmwareUpdateForm::requestEnd() {
    endRequested = true;
    if (!uloadSent) {
        // Nothing has reached the microphone: cancelled at once. (Started without it, the start has
        // failed and is ending already.)
        if (!started)
            done(mrCancel);
        return false;
    }
    return !finished && !sessionEnded;
}

void TFirmwareUpdateForm::done(int result) {
    if (finished)
        return;
    finished = true;
    // Every other end is a failure; the program ending under the dialog interrupts it.
    completeHistory(quitting ? TUpdateHistory::resultInterrupted : TUpdateHistory::resultFailed);
    FormClose();
    TBaseForm::done(result);
}

void TFirmwareUpdateForm::FormClose() {
    if (device.resume)
        device.resume();
}

void TFirmwareUpdateForm::setStatus(const QString& text) {
    form->statusLabel->setText(displayText(text));
}

bool TFirmwareUpdateForm::waitWhileHandlingMessages(int ms, const std::function<bool()>& ready) {
    QElapsedTimer elapsed;
    elapsed.start();
    // The dialog may be closed by a message handled here (the overall time-out); guard against that.
    const QPointer<TFirmwareUpdateForm> self(this);
    while (!ready()) {
        if (elapsed.elapsed() >= ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(std::min<qint64>(20, std::max<qint64>(1, ms - elapsed.elapsed())), &loop,
                           &QEventLoop::quit);
        // -1: the application is ending and no event loop runs any more; waiting on would only spin.
        const bool ended = loop.exec() < 0;
        if (!self || finished)
            return false;
        if (ended) {
            quitting = true;
            return false;
        }
    }
    return true;
}

void TFirmwareUpdateForm::startBttnClick() {
    if (started)
        return;
    started = true;
    form->startBttn->setEnabled(false);
    form->cancelBttn->setEnabled(false);
    beginHistory();

    const QFileInfo info(filename);
    const QString fileName = info.fileName();
    QString message;
    // The microphone is sent to its loader only for a file it can take; the server is given the file
    // itself, so it sends nothing else of the folder but the key set.
    bool ok = checkReadiness(message);
    if (!ok) {
        // Reported below: a dialog started by itself (-update) ends with the message, as any failed
        // start does.
        if (message == UpdateMessages::invalidFile)
            TLogger::error(QStringLiteral("Not a firmware file: \"") + filename + QLatin1Char('"'));
        else if (message == UpdateMessages::sampleFile)
            TLogger::error(QStringLiteral("Sample firmware file refused for a real microphone: \"") + filename +
                           QLatin1Char('"'));
    } else if (!isFlashableFile(filename)) {
        ok = false;
        TLogger::error(QStringLiteral("Not a firmware file: \"") + filename + QLatin1Char('"'));
        message = UpdateMessages::invalidFile;
    } else if (isSampleFirmwareFile(filename) && !(device.isSimulated && device.isSimulated())) {
        // Sample files hold no firmware; only the simulator may take one.
        TLogger::error(QStringLiteral("Sample firmware file refused for a real microphone: \"") + filename +
                       QLatin1Char('"'));
        ok = false;
        message = UpdateMessages::sampleFile;
    }
    ok = ok && StartServer(info.absoluteFilePath(), message) && sendUloadCommand(fileName, message);
    if (ok) {
        uloadSent = true;
        if (device.suspend)
            device.suspend();
        form->progressBar->setRange(0, 0); // the marquee moves from now on
        setStatus(UpdateMessages::initializing);
        timeoutTimer->start(timings.overallTimeoutMs);

        const auto micPresent = [this] { return device.numConnectedMics && device.numConnectedMics() > 0; };
        waitWhileHandlingMessages(timings.pauseAfterLoadMs, [] { return false; });
        if (finished)
            return;
        if (quitting)
            return abandonStart();
        setStatus(UpdateMessages::waitingForMicrophone);
        debugLog(QStringLiteral("Wait for device to appear."));
        if (!waitWhileHandlingMessages(timings.firstWaitMs, micPresent) && !finished && !quitting)
            TLogger::error(QStringLiteral("Timeout Waiting for device to appear."));
        if (finished)
            return;
        if (quitting)
            return abandonStart();
        if (!micPresent()) {
            debugLog(QStringLiteral("Device did not appear."));
            form->titleLabel->setStyleSheet(QStringLiteral("color: red;"));
            form->titleLabel->setText(displayText(replugTitle));
            debugLog(QStringLiteral("Wait for device to appear, again."));
            if (!waitWhileHandlingMessages(timings.secondWaitMs, micPresent) && !finished && !quitting)
                TLogger::error(QStringLiteral("Timeout Waiting for device to appear 2nd time."));
            if (finished)
                return;
            if (quitting)
                return abandonStart();
            form->titleLabel->setStyleSheet(QString());
        }
        ok = false;
        if (micPresent()) {
            debugLog(QStringLiteral("Device appeared, starting session."));
            ok = startSession(message);
            if (ok) {
                updateRunning = true;
                return; // the status poll takes over
            }
        }
    }
    debugLog(QStringLiteral("Error starting update."));
    endSession();
    reportError(message.isEmpty() ? UpdateMessages::updateFailed : message);
    done(mrAbort);
}

void TFirmwareUpdateForm::abandonStart() {
    // The application ends under the dialog: no session is started that would be cut off, and no
    // message could be shown.
    TLogger::error(QStringLiteral("Update abandoned: the program is ending."));
    lastMessage = QStringLiteral("The program ended before the update started.");
    endRequested = true;
    endSession();
    done(mrAbort);
}

bool TFirmwareUpdateForm::StartServer(const QString& updateFile, QString& message) {
    debugLog(QStringLiteral("Update Start Server: ") + updateFile);
    const quint8 result = WinSDS::serverControl(WinSDS::serverStartCommand, updateFile, WinSDS::logFilePath(),
                                                QStringLiteral("StartServer"));
    debugLog(QStringLiteral("Update Start Server Result: ") + QString::number(result));
    if (result == WinSDS::resultSuccess)
        return true;
    message = result == WinSDS::resultFileNotAccessible ? UpdateMessages::fileNotAccessible
                                                        : UpdateMessages::serverError;
    return false;
}

void TFirmwareUpdateForm::StopServer() {
    debugLog(QStringLiteral("Update Stop Server"));
    WinSDS::serverControl(WinSDS::serverStopCommand, QString(), QString(), QStringLiteral("StopServer"));
}

bool TFirmwareUpdateForm::sendUloadCommand(const QString& fileName, QString& message) {
    debugLog(QStringLiteral("Update sending uload command"));
    if (!device.connectToDevice || !device.connectToDevice(portNumber)) {
        message = UpdateMessages::contactLost;
        return false;
    }
    const bool sent = device.sendString &&
                      device.sendString(TDeviceManager::loaderCommand(fileName), TDeviceManager::tagSetName);
    if (!sent)
        message = UpdateMessages::commandNotSent;
    if (device.disconnectFromDevice)
        device.disconnectFromDevice();
    return sent;
}

bool TFirmwareUpdateForm::startSession(QString& message) {
    const QString description = WinSDS::sessionDescription(portNumber);
    debugLog(QStringLiteral("Update Start Session: ") + description);
    winSDSSession = WinSDS::sessionStart(description, QStringLiteral("startSession"));
    if (winSDSSession) {
        const quint32 state = WinSDS::sessionState(winSDSSession);
        if (state == WinSDS::stateIdle || state == 1 || state == WinSDS::stateWaiting) {
            form->titleLabel->setText(displayText(runningTitle));
            statusTimer->start(timings.statusPollMs);
            return true;
        }
        TLogger::error(QStringLiteral("Update Start Session Error: ") + QString::number(state));
        WinSDS::sessionStop(winSDSSession, QStringLiteral("startSession for stop"));
    } else {
        TLogger::error(QStringLiteral("Update Start Session Error"));
    }
    winSDSSession = nullptr;
    message = UpdateMessages::sessionNotStarted;
    return false;
}

void TFirmwareUpdateForm::statusTimerTimer() {
    statusTimer->stop();
    const quint8 state = winSDSSession ? WinSDS::sessionStatus(winSDSSession, QStringLiteral("statusTimerTimer"))
                                       : WinSDS::stateFailed;
    lastState = state;
    switch (state) {
    case WinSDS::stateIdle:
    case WinSDS::stateWaiting:
        debugLog(QStringLiteral("Update Idle: ") + QString::number(state));
        setStatus(UpdateMessages::waitingForRequest);
        break;
    case WinSDS::stateTransferring:
        debugLog(QStringLiteral("Update Active: ") + WinSDS::statusText(winSDSSession));
        setStatus(UpdateMessages::transferring);
        bytesSent = WinSDS::progressDone(winSDSSession);
        form->progressBar->setRange(0, WinSDS::progressTotal(winSDSSession));
        form->progressBar->setValue(int(bytesSent));
        break;
    case WinSDS::stateSucceeded:
        debugLog(QStringLiteral("Update Succeeded"));
        bytesSent = std::max<qint64>(bytesSent, WinSDS::progressDone(winSDSSession));
        timeoutTimer->stop();
        updateRunning = false; // nothing more to poll
        postMessage(WM_UPDATE_SUCCEEDED, state);
        break;
    case WinSDS::stateFailed:
        TLogger::error(QStringLiteral("Update Failed"));
        updateRunning = false;
        postMessage(WM_UPDATE_FAILED, state);
        break;
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
    case 19:
        TLogger::error(QStringLiteral("Update Error: ") + QString::number(state));
        updateRunning = false;
        postMessage(WM_UPDATE_FAILED, state);
        break;
    default:
        TLogger::error(QStringLiteral("Update Unknown Status: ") + QString::number(state));
        updateRunning = false;
        postMessage(WM_UPDATE_FAILED, state);
        break;
    }
    if (updateRunning)
        statusTimer->start(timings.statusPollMs);
}

void TFirmwareUpdateForm::timeoutTimerTimer() { terminateSession(); }

void TFirmwareUpdateForm::terminateSession() {
    if (finished)
        return;
    debugLog(QStringLiteral("Update Terminating Session"));
    endSession();
    reportError(UpdateMessages::timedOut);
    done(mrAbort);
}

void TFirmwareUpdateForm::endSession() {
    sessionEnded = true;
    statusTimer->stop();
    timeoutTimer->stop();
    updateRunning = false;
    if (winSDSSession)
        WinSDS::sessionStop(winSDSSession, QStringLiteral("endSession"));
    winSDSSession = nullptr;
    StopServer();
}

void TFirmwareUpdateForm::reportError(const QString& text) {
    lastMessage = text;
    TLogger::error(QStringLiteral("Error Msg: ") + text);
    if (!endRequested)
        errorBox(text);
}
