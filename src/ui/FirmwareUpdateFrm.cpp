#include "FirmwareUpdateFrm.h"

#include "DeviceAccess.h"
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
#include <QFileInfo>
#include <QLabel>

namespace {

const QString readyTitle = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "Ready to update your microphone. \r\n\r\nClick Start Update to begin."));
const QString runningTitle = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "Update in progress, please wait...\r\rDo not disconnect the microphone."));

void debugLog(const QString& text) { TLogger::debug(LogTypes::LogTypeUpdateSessions, text); }

QEvent::Type eventType(int message) { return static_cast<QEvent::Type>(QEvent::User + message); }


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
        [](int port) {
            const TCommsModule* comms = deviceManager().comms();
            return comms && comms->ports().isSimulatedPort(port);
        },
        [] { return &deviceManager(); },
    };
    return access;
}

TFirmwareUpdateForm::TFirmwareUpdateForm(QWidget* owner)
    : TBaseForm(owner), device(defaultDeviceAccess()), autoStart(hasCommandLineSwitch(updateSwitch)),
      quiet(hasCommandLineSwitch(quietSwitch)), history(std::make_shared<TUpdateHistory>()),
      errorBox(showError), infoBox(showInfo), form(std::make_unique<Ui::TFirmwareUpdateForm>()) {
    form->setupUi(this);
    formCreated();
    FormCreate();
}

// A dialog destroyed while its update runs (the program ends under it) ends the update with it: the
// job stops what it started and records the attempt as interrupted.
TFirmwareUpdateForm::~TFirmwareUpdateForm() = default;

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
    grey.setColor(QPalette::WindowText, QColor(0x66, 0x66, 0x66)); // 5:1 or more on white and grey
    form->statusLabel->setPalette(grey);
    form->statusLabel->clear();

    connect(form->startBttn, &QPushButton::clicked, this, &TFirmwareUpdateForm::startBttnClick);
    connect(form->cancelBttn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFirmwareUpdateForm::FormShow() {
    // Shown before anything can start: a failed item keeps Start disabled and says its fix.
    checkReadiness();
    QCoreApplication::postEvent(this, new QEvent(eventType(WM_UPDATE_AUTOSTART)));
}

std::vector<TReadinessItem> TFirmwareUpdateForm::defaultReadiness(bool localized) const {
    if (readinessInput) {
        TReadinessInput planned = *readinessInput;
        planned.localized = localized;
        return UpdateReadiness::check(planned);
    }
    TReadinessInput input;
    input.localized = localized;
    const TCommsModule* comms = deviceManager().comms();
    input.devicePath = comms ? comms->ports().devicePath(portNumber) : QString();
    input.firmwareFile = QFileInfo(filename).absoluteFilePath();
    input.dataFolder = TUpdateCheck::dataFolder();
    const TUSBSerialDeviceInfo* current = deviceManager().currentDevice();
    input.battery = current && current->portNumber() == portNumber ? deviceManager().battery() : -1;
    input.callsForHelp = callsForHelp;
    input.simulated = device.isSimulated && device.isSimulated(portNumber);
    return UpdateReadiness::check(input);
}

std::vector<TReadinessItem> TFirmwareUpdateForm::checkReadiness() {
    const std::vector<TReadinessItem> items = readiness ? readiness() : defaultReadiness(true);
    // The log stays English whatever language the window speaks; the checks run a second time, for the
    // log's texts, only when the window's are translated.
    const bool translated =
        UpdateReadiness::firmwareFileTitle(true) != UpdateReadiness::firmwareFileTitle(false);
    const QString checklist =
        UpdateReadiness::describe(readiness || !translated ? items : defaultReadiness(false));
    debugLog(QStringLiteral("Update readiness:\n") + checklist);
    if (UpdateReadiness::allPassed(items))
        return items;
    TLogger::error(QStringLiteral("Not ready for an update:\n") + checklist);
    QStringList lines;
    for (const TReadinessItem& item : items) {
        if (item.outcome == TReadinessItem::TOutcome::Failed)
            lines << tr("%1: %2.\r    Fix: %3.").arg(item.title, item.detail, item.fix);
    }
    const QString listed = tr("The microphone is not ready for an update:") + QStringLiteral("\r\r") +
                           lines.join(QStringLiteral("\r"));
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
    // Under the buttons, which a larger font may have moved down (145 as designed).
    const int top = form->cancelBttn->geometry().bottom() + 11;
    readinessLabel->setGeometry(8, top, width, height);
    readinessLabel->show();
    setFixedSize(335, top + height + 10);
    return items;
}

void TFirmwareUpdateForm::customEvent(QEvent* event) {
    if (event->type() == eventType(WM_UPDATE_AUTOSTART)) {
        // Not through the button: a failed readiness check has disabled it, and the start reports why.
        if (autoStart && !started)
            startBttnClick();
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
    if (!job || !job->loaderCommandSent()) {
        // Nothing has reached the microphone: cancelled at once. (Started without it, the start has
        // failed and is ending already.)
        if (!started)
            done(mrCancel);
        return false;
    }
    return job->requestStop();
}

void TFirmwareUpdateForm::done(int result) {
    if (finished)
        return;
    finished = true;
    FormClose();
    TBaseForm::done(result);
}

void TFirmwareUpdateForm::FormClose() {
    if (device.resume)
        device.resume();
}

void TFirmwareUpdateForm::setStatus(const QString& text) { form->statusLabel->setText(displayText(text)); }

void TFirmwareUpdateForm::startBttnClick() {
    if (started)
        return;
    started = true;
    form->startBttn->setEnabled(false);
    form->cancelBttn->setEnabled(false);
    // The dialog resumes the device manager when it closes, whatever the end.
    TUpdateDeviceAccess access = device;
    access.resume = nullptr;
    job = std::make_unique<TUpdateJob>(access);
    job->timings = timings;
    job->readiness = [this] { return checkReadiness(); };
    job->recordHistory(history, microphone);
    job->keepSettings(kept);
    connect(job.get(), &TUpdateJob::statusChanged, this, &TFirmwareUpdateForm::setStatus);
    connect(job.get(), &TUpdateJob::stepChanged, this, &TFirmwareUpdateForm::jobStep);
    connect(job.get(), &TUpdateJob::replugNeeded, this, [this] {
        // The readiness text's dark red: over 6:1 on white and on the dialog's grey; pure red has 4:1 at most.
        form->titleLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
        form->titleLabel->setText(displayText(UpdateMessages::replug));
    });
    connect(job.get(), &TUpdateJob::progress, this, [this](qint64 done, qint64 total) {
        form->progressBar->setRange(0, int(total));
        form->progressBar->setValue(int(done));
    });
    // Queued: its message box does not run inside the job's signal.
    connect(job.get(), &TUpdateJob::finished, this, &TFirmwareUpdateForm::jobFinished, Qt::QueuedConnection);
    // The transfer is over: the microphone restarts, and the window, which meets it again, tells the
    // update's end once it has answered with its new firmware.
    connect(job.get(), &TUpdateJob::transferred, this, [this] {
        if (!finished)
            done(mrOK);
    });
    job->start(filename, portNumber);
}

std::unique_ptr<TUpdateJob> TFirmwareUpdateForm::releaseJob() {
    if (job) {
        job->disconnect(this);
        job->readiness = nullptr; // it reads this dialog
    }
    return std::move(job);
}

void TFirmwareUpdateForm::jobStep(TUpdateJob::TStep step) {
    switch (step) {
    case TUpdateJob::TStep::Pause:
        form->progressBar->setRange(0, 0); // the marquee moves from now on
        break;
    case TUpdateJob::TStep::Session:
        form->titleLabel->setStyleSheet(QString());
        form->titleLabel->setText(displayText(runningTitle));
        break;
    case TUpdateJob::TStep::Done:
        form->titleLabel->setStyleSheet(QString());
        break;
    default:
        break;
    }
}

void TFirmwareUpdateForm::jobFinished(bool success, const QString& message) {
    if (finished)
        return;
    if (success) {
        repaint();
        if (!quiet && !endRequested)
            infoBox(UpdateMessages::succeeded);
        done(mrOK);
        return;
    }
    reportError(message.isEmpty() ? UpdateMessages::updateFailed : message);
    done(mrAbort);
}

void TFirmwareUpdateForm::reportError(const QString& text) {
    if (!endRequested)
        errorBox(text);
}
