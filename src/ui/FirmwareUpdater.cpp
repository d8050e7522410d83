#include "FirmwareUpdater.h"

#include "DeviceAccess.h"
#include "FirmwareFiles.h"
#include "FirmwareUpdateFrm.h"
#include "Logger.h"
#include "ModalResult.h"
#include "Options.h"
#include "PortSource.h"
#include "UnfinishedUpdate.h"
#include "UpdateHistory.h"
#include "UpdateMessages.h"
#include "UpdatePlanner.h"
#include "UpdatePolicy.h"
#include "UpdateSwitches.h"
#include "Utils.h"
#include "UtilsGui.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

#include <exception>
#include <memory>

namespace {

const QString msgKeySetMissing = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages", "The update could not be completed.  Please contact customer care for assistance."));
const QString msgNeedsUpdate = QStringLiteral(QT_TRANSLATE_NOOP(
    "Messages",
    "The connected microphone needs to be updated to operate correctly. Click OK to start the update."));
TFirmwareUpdater::TDevice deviceManagerAccess() {
    return {
        [] { return deviceManager().isDeviceConnected(); },
        [] { return deviceManager().currentFirmwareVersion(); },
        [] {
            const TUSBSerialDeviceInfo* current = deviceManager().currentDevice();
            return current ? current->portNumber() : 0;
        },
        [] { deviceManager().Suspend(); },
        [] { deviceManager().Resume(); },
        [] { return TKeptSettings::of(deviceManager()); },
        [](TPlannedMicrophone& mic) {
            const TDeviceManager& manager = deviceManager();
            const TCommsModule* comms = manager.comms();
            mic.devicePath = comms ? comms->ports().devicePath(mic.port) : QString();
            mic.simulated = comms && comms->ports().isSimulatedPort(mic.port);
            const TUSBSerialDeviceInfo* current = manager.currentDevice();
            if (current && current->portNumber() == mic.port) {
                mic.product = current->productId();
                if (mic.answered) {
                    mic.battery = manager.battery();
                    mic.serialNumber = manager.serialNumber();
                    mic.versionText = manager.firmwareVersion(); // as it reported it, for the history
                }
            } else { // one that calls for help is not the manager's current device, but USB names it
                for (const auto& present : deviceMonitor().presentDevices())
                    if (present->portNumber() == mic.port)
                        mic.product = present->productId();
            }
        },
    };
}

} // namespace

TFirmwareUpdater::TFirmwareUpdater(TWindow window, QObject* parent)
    : QObject(parent), device(deviceManagerAccess()), errorBox(showError), infoBox(showInfo),
      confirmBox(askYesNo), programFolder(getExecutableFolder()),
      closeAfterUpdate(hasCommandLineSwitch(updateSwitch)), quiet(hasCommandLineSwitch(quietSwitch)),
      window(std::move(window)) {
    chooseFile = [this](const QString& folder, const QString& name) {
        QFileDialog dialog(this->window.owner, tr("Select Microphone Update File"), folder,
                           tr("Update File (*.uld)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(QStringLiteral("uld"));
        dialog.setSizeGripEnabled(true);
        if (!name.isEmpty())
            dialog.selectFile(name);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    showUpdateDialog = [this](const UpdatePlanner::TPlan& plan, std::function<void(int)> done) {
        auto* dialog = new TFirmwareUpdateForm(this->window.owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->filename = plan.file;
        dialog->portNumber = plan.port;
        dialog->callsForHelp = plan.readiness.callsForHelp;
        dialog->readinessInput = plan.readiness;
        dialog->timings = dialogTimings;
        dialog->kept = plan.kept;
        dialog->microphone = plan.attempt;
        updateDialog = dialog;
        // Not exec(): the window's event loop serves the dialog, and its end is handled when it comes.
        connect(dialog, &QDialog::finished, this, [this, dialog, done = std::move(done)](int result) {
            lastJob = dialog->releaseJob();
            dialog->deleteLater();
            done(result);
        });
        dialog->open();
    };
    outsideHandOver = [this](std::function<void()> work) {
        deviceMonitor().afterHandOver(this, std::move(work));
    };
    terminateApplication = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    connect(&check, &TUpdateCheck::checkDone, this, &TFirmwareUpdater::updateCheckDone);
}

TFirmwareUpdater::~TFirmwareUpdater() = default;

void TFirmwareUpdater::checkForUpdates(const QString& baseUrl) {
    checkStarted = true;
    // Attempts left "running" by a program that died end as "interrupted" before anything is added.
    TUpdateHistory().markInterrupted();
    if (QString reason; !check.checkKeySetFile(&reason)) {
        // The cause (missing, or a full or refused data folder) follows the design's message.
        errorBox(localizedMessage(msgKeySetMissing) + QStringLiteral("\r\r") + reason);
        // The remaining steps still run; the program ends when control is back in the event loop.
        terminateApplication();
    }
    check.scanLocalFirmware();
    // The worker compares with the microphone's version; give it the current one before it starts.
    check.setMicrophoneFirmware(device.isDeviceConnected()
                                    ? std::optional<THLVersionNumber>(device.currentFirmwareVersion())
                                    : std::nullopt);
    if (check.startServerCheck(baseUrl))
        checkFinished = false;
    updateFirmwareLabel();
}

void TFirmwareUpdater::updateCheckDone() {
    checkStarted = true;
    if (flashing) {
        checkDonePending = true;
        return;
    }
    check.scanLocalFirmware();
    checkFinished = true;
    updateFirmwareLabel();
    if (!QApplication::activeModalWidget() && window.enableControls)
        window.enableControls(device.isDeviceConnected());
}

void TFirmwareUpdater::updateFirmwareLabel() {
    const bool connected = device.isDeviceConnected();
    const THLVersionNumber installed = device.currentFirmwareVersion();
    check.setMicrophoneFirmware(connected ? std::optional<THLVersionNumber>(installed) : std::nullopt);
    updateAvailable = UpdatePlanner::updateAvailable(false, connected, installed, check.localFirmwareFileName,
                                                     check.localFirmwareVersion);
    if (window.setUpdateLabel)
        window.setUpdateLabel(
            // Still checking until the check's end has been handled here: between the worker's end and
            // that, the scan has not yet seen what it downloaded, and the label would say "No update".
            TUpdateCheck::updateLabelText(!checkStarted || !checkFinished, updateAvailable));
}

TPlannedMicrophone TFirmwareUpdater::plannedMicrophone(int portNumber, bool callsForHelp) const {
    TPlannedMicrophone mic;
    mic.port = portNumber;
    mic.callsForHelp = callsForHelp;
    mic.answered = !callsForHelp && device.isDeviceConnected();
    if (mic.answered) {
        mic.version = device.currentFirmwareVersion();
        mic.versionText = mic.version.toShortString();
        mic.settings = device.keptSettings ? device.keptSettings() : std::nullopt;
        if (mic.settings)
            mic.serialNumber = mic.settings->serialNumber;
    }
    if (device.describe)
        device.describe(mic);
    return mic;
}

bool TFirmwareUpdater::accepted(const UpdatePlanner::TPlan& plan) {
    switch (plan.refusal) {
    case UpdatePlanner::TRefusal::None:
        return true;
    case UpdatePlanner::TRefusal::NoFile:
        TLogger::error(plan.message);
        errorBox(UpdateMessages::fileNotAccessible);
        return false;
    default:
        errorBox(plan.message);
        return false;
    }
}

void TFirmwareUpdater::updateNowBttnClick() {
    UpdatePlanner::TRequest request;
    request.source = UpdatePlanner::TSource::NewestLocal;
    request.newestLocalFile = check.localFirmwareFileName;
    const UpdatePlanner::TPlan plan =
        UpdatePlanner::plan(request, plannedMicrophone(device.currentPortNumber(), false));
    if (accepted(plan))
        runFirmwareUpdate(plan);
}

void TFirmwareUpdater::updateBttnClick() {
    const QString last = options() ? options()->lastUpdateFileName : QString();
    const QString folder = last.isEmpty() ? getDesktopPath() : QFileInfo(last).absolutePath();
    const QString name = last.isEmpty() ? QString() : QFileInfo(last).fileName();
    const QString chosen = chooseFile(folder, name);
    if (chosen.isEmpty())
        return;
    UpdatePlanner::TRequest request;
    request.source = UpdatePlanner::TSource::GivenFile;
    request.givenFile = chosen;
    const TPlannedMicrophone mic = plannedMicrophone(device.currentPortNumber(), false);
    UpdatePlanner::TPlan plan = UpdatePlanner::plan(request, mic);
    if (plan.refusal == UpdatePlanner::TRefusal::NotNewer) {
        // A file that is not newer than what the microphone has is flashed only when the user says so.
        const QString have = mic.version.toShortString();
        const QString offered = plan.fileVersion.toShortString();
        TLogger::info(plan.message);
        if (!confirmBox(UpdatePolicy::reason(plan.verdict, have, offered, true) + QStringLiteral("\r\r") +
                        localizedMessage(UpdatePolicy::installAnyway)))
            return;
        request.allowNotNewer = true;
        plan = UpdatePlanner::plan(request, mic);
    }
    if (plan.refusal == UpdatePlanner::TRefusal::NotFirmware) {
        errorBox(UpdateMessages::invalidFile);
        return;
    }
    // A valid file is remembered, even when its copy then fails.
    if (options()) {
        options()->lastUpdateFileName = chosen;
        try {
            options()->save();
        } catch (const std::exception& e) {
            TLogger::error(QStringLiteral("Exception saving options: "), e);
        }
    }
    if (accepted(plan))
        runFirmwareUpdate(plan);
}

void TFirmwareUpdater::brickedDeviceConnected(int portNumber) {
    // The update under way meets the microphone after its restart: a call for help then is its verdict.
    if (endRequested || flashing || jobAfterDialog())
        return;
    window.showStartPage();
    // At once, so that the microphone's repeated calls for help are not reported again meanwhile.
    device.suspend();
    outsideHandOver([this, portNumber] {
        // Once the program is closing, its device manager stops; nothing is resumed then.
        if (endRequested)
            return;
        if (closeAfterUpdate && quiet)
            TLogger::info(QStringLiteral("Unattended update of a microphone that needs an update"));
        else
            infoBox(msgNeedsUpdate);
        updateBrickedDevice(portNumber, [this] {
            if (!endRequested)
                device.resume();
        });
    });
}

void TFirmwareUpdater::microphoneAnswered() {
    if (endRequested || flashing || jobAfterDialog() || unfinished)
        return;
    TDeviceManager& manager = deviceManager();
    const QString serial = manager.serialNumber();
    if (serial.isEmpty() || unfinishedLookedAt.contains(serial))
        return;
    unfinishedLookedAt.insert(serial);
    unfinished = std::make_unique<TUnfinishedUpdate>(manager, std::make_shared<TUpdateHistory>());
    connect(
        unfinished.get(), &TUnfinishedUpdate::finished, this,
        [this] {
            if (unfinished)
                unfinished.release()->deleteLater();
            updateFirmwareLabel();
        },
        Qt::QueuedConnection);
    if (!unfinished->start())
        unfinished.reset();
}

void TFirmwareUpdater::updateBrickedDevice(int portNumber, std::function<void()> afterwards) {
    UpdatePlanner::TRequest request;
    request.source = UpdatePlanner::TSource::BaseFile;
    request.programFolder = programFolder;
    const UpdatePlanner::TPlan plan = UpdatePlanner::plan(request, plannedMicrophone(portNumber, true));
    if (accepted(plan)) {
        runFirmwareUpdate(plan, std::move(afterwards));
        return;
    }
    if (afterwards)
        afterwards();
}

void TFirmwareUpdater::runFirmwareUpdate(const UpdatePlanner::TPlan& plan, std::function<void()> afterwards) {
    if (endRequested || flashing) {
        // The program is closing, or an update runs: no microphone is sent to its loader now.
        if (afterwards)
            afterwards();
        return;
    }
    window.enableControls(false);
    window.showUpdatePage();
    flashing = true;
    lastJob.reset();
    const std::optional<TKeptSettings> kept = plan.kept;
    try {
        // Its job, when it flashed, goes on with the restart and the settings (lastJob).
        showUpdateDialog(plan,
                         [this, kept, afterwards](int result) { dialogClosed(result, kept, afterwards); });
    } catch (const std::exception& e) {
        TLogger::error(QStringLiteral("Exception in runFirmwareUpdate: "), e);
        dialogClosed(0, kept, afterwards);
    }
}

void TFirmwareUpdater::dialogClosed(int, const std::optional<TKeptSettings>& kept,
                                    std::function<void()> afterwards) {
    updateDialog = nullptr;
    flashing = false;
    if (checkDonePending) {
        checkDonePending = false;
        updateCheckDone();
    }
    // An unattended update ends the program once the microphone is back with what the new firmware
    // reset, as the command line's does; a close request ends it at once.
    const bool closeNow = endRequested || (closeAfterUpdate && !jobAfterDialog());
    if (closeNow) {
        if (jobAfterDialog() && kept)
            TLogger::info(QStringLiteral("Settings not checked after the update: the program ends (it had ") +
                          kept->describe() + QLatin1Char(')'));
        lastJob.reset();
        window.closeWindow();
        return;
    }
    followJob(closeAfterUpdate);
    device.suspend();
    window.showStartPage();
    device.resume();
    if (!closeAfterUpdate)
        window.enableControls(true);
    if (afterwards)
        afterwards();
}

void TFirmwareUpdater::followJob(bool thenClose) {
    TUpdateJob* job = jobAfterDialog();
    if (!job)
        return;
    auto settingsOk = std::make_shared<bool>(true);
    connect(job, &TUpdateJob::settingsChecked, this,
            [settingsOk](bool ok, const QString&) { *settingsOk = ok; });
    connect(
        job, &TUpdateJob::finished, this,
        [this, thenClose, settingsOk](bool ok, const QString& message) {
            const QString settings = lastJob ? lastJob->settingsText() : QString();
            // Settings that simply stayed are only logged; a write-back or a failure is worth a word.
            const bool tellSettings =
                !settings.isEmpty() && (!*settingsOk || (lastJob && lastJob->settingsWrittenBack()));
            const QString shown = ok ? localizedMessage(UpdateMessages::succeeded) : shownFailure(message);
            const QString text = tellSettings ? shown + QStringLiteral("\r\r") + settings : shown;
            if (!endRequested) {
                if (!ok || !*settingsOk)
                    errorBox(text);
                else if (!quiet)
                    infoBox(text);
            }
            if (thenClose && !endRequested)
                window.closeWindow();
        },
        Qt::QueuedConnection); // not inside the device manager's reply handling
}

QString TFirmwareUpdater::shownFailure(const QString& message) const {
    // The verdict after the restart carries the versions; it is translated with them.
    if (lastJob && !lastJob->firmwareVersionAfter().isEmpty() &&
        message ==
            UpdateMessages::cameBackWith.arg(lastJob->firmwareVersionAfter(), lastJob->expectedVersionText()))
        return localizedMessage(UpdateMessages::cameBackWith)
            .arg(lastJob->firmwareVersionAfter(), lastJob->expectedVersionText());
    return localizedMessage(message);
}

bool TFirmwareUpdater::requestEnd() {
    endRequested = true;
    if (!flashing)
        return false;
    // A stand-in for the dialog (tests) is waited for as it is.
    return !updateDialog || updateDialog->requestEnd();
}
