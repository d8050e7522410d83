#include "WindowNotifications.h"

#include "FirmwareUpdateFrm.h"
#include "FirmwareUpdater.h"
#include "Logger.h"
#include "ModalResult.h"
#include "UpdateNotices.h"
#include "UpdateSwitches.h"
#include "WindowActivation.h"

#include <QApplication>
#include <QChildEvent>
#include <QDateTime>
#include <QMetaObject>
#include <QWidget>

TWindowNotifications::TWindowNotifications(TWindow w, TFirmwareUpdater& u,
                                           std::unique_ptr<TDesktopNotifier> notifier, QObject* parent)
    : QObject(parent), window(std::move(w)), updater(u),
      desktop(notifier ? std::move(notifier) : std::make_unique<TDesktopNotifier>()) {
    readyPoll.setInterval(settings.readyPollMs);
    connect(&readyPoll, &QTimer::timeout, this, &TWindowNotifications::pollReady);
    // After the updater's own handler: the availability is known then.
    connect(&updater.check, &TUpdateCheck::checkDone, this, &TWindowNotifications::availabilityChanged,
            Qt::QueuedConnection);
    setNotifier(std::move(desktop));
    // The update dialogs are the window's children; they are polished when first shown.
    if (window.widget)
        window.widget->installEventFilter(this);
}

TWindowNotifications::~TWindowNotifications() {
    if (window.widget)
        window.widget->removeEventFilter(this);
}

void TWindowNotifications::setNotifier(std::unique_ptr<TDesktopNotifier> notifier) {
    desktop = std::move(notifier);
    availableId = 0;
    connect(desktop.get(), &TDesktopNotifier::actionInvoked, this,
            [this](uint, const QString& action, const QString& token) {
                if (action != UpdateNotices::updateNowAction && action != UpdateNotices::defaultAction)
                    return;
                TLogger::info(QStringLiteral("Update Now chosen in a desktop notification"));
                WindowActivation::activate(window.widget, {token, token});
                requestUpdateNow();
            });
    connect(desktop.get(), &TDesktopNotifier::closed, this, [this](uint id) {
        if (id == availableId)
            availableId = 0;
    });
}

bool TWindowNotifications::windowInFront() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive && window.widget &&
           !window.widget->isMinimized();
}

void TWindowNotifications::handleSwitches(const QStringList& params,
                                          const TOneInstance::TActivation& activation) {
    // The parameters come without the program's name, which the switch reader skips.
    if (!hasCommandLineSwitch(QStringList{QString()} + params, UpdateNotices::updateNowSwitch))
        return;
    Q_UNUSED(activation); // the window has come forward with it already
    TLogger::info(QStringLiteral("Update Now asked for by the -updatenow switch"));
    requestUpdateNow();
}

void TWindowNotifications::requestUpdateNow() {
    updateNowDeadline = QDateTime::currentMSecsSinceEpoch() + settings.updateNowWaitMs;
    readyPoll.setInterval(settings.readyPollMs);
    readyPoll.start();
    pollReady();
}

void TWindowNotifications::pollReady() {
    if (window.updateNowReady && window.updateNowReady()) {
        readyPoll.stop();
        TLogger::info(QStringLiteral("Update Now: the update of the connected microphone opens"));
        if (availableId)
            desktop->close(availableId);
        // From the event loop: the dialog is modal, and this may run inside a hand-over.
        QMetaObject::invokeMethod(
            this, [this] { window.clickUpdateNow(); }, Qt::QueuedConnection);
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() >= updateNowDeadline) {
        readyPoll.stop();
        TLogger::info(QStringLiteral("Update Now from a notification: no update to start within ") +
                      QString::number(settings.updateNowWaitMs / 1000) + QStringLiteral(" s"));
    }
}

void TWindowNotifications::availabilityChanged() {
    // Queued: the updater tells the label before the window has finished with the change.
    if (availabilityQueued)
        return;
    availabilityQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            availabilityQueued = false;
            if (!updater.firmwareUpdateAvailable() || !updater.updateCheckFinished() || windowInFront() ||
                updateNowPending())
                return;
            const QString version = window.offeredVersion ? window.offeredVersion() : QString();
            const QString serial = window.serialNumber ? window.serialNumber() : QString();
            const QString installed = window.installedVersion ? window.installedVersion() : QString();
            // Not before the window knows the microphone whole: a notice without its name, followed by
            // a second one with it, would tell the same update twice.
            if (serial.isEmpty() || version.isEmpty() || installed.isEmpty())
                return;
            const QString key = serial + QLatin1Char('|') + version;
            if (told.contains(key))
                return;
            told.insert(key);
            availableId = desktop->notify(
                UpdateNotices::updateAvailable(window.microphoneName ? window.microphoneName() : QString(),
                                               installed, version, desktop->canShowActions()));
        },
        Qt::QueuedConnection);
}

bool TWindowNotifications::eventFilter(QObject* object, QEvent* event) {
    if (object == window.widget && event->type() == QEvent::ChildPolished) {
        if (auto* dialog = qobject_cast<TFirmwareUpdateForm*>(static_cast<QChildEvent*>(event)->child()))
            watchDialog(dialog);
    }
    return QObject::eventFilter(object, event);
}

void TWindowNotifications::watchDialog(TFirmwareUpdateForm* dialog) {
    if (watched.contains(dialog))
        return;
    watched.insert(dialog);
    connect(dialog, &QObject::destroyed, this, [this, dialog] { watched.remove(dialog); });
    // The dialog tells the end in a message box, which waits for the user: the notice goes out first.
    // The name now: during the update the microphone is away.
    const QString name = window.microphoneName ? window.microphoneName() : QString();
    auto endTold = std::make_shared<bool>(false);
    dialog->infoBox = [this, name, endTold, box = dialog->infoBox](const QString& text) {
        *endTold = true;
        notifyEnd(true, name, {});
        box(text);
    };
    dialog->errorBox = [this, name, endTold, box = dialog->errorBox](const QString& text) {
        *endTold = true;
        notifyEnd(false, name, text);
        box(text);
    };
    // Without a box ("quiet", or the program closing) the dialog's end tells it.
    connect(dialog, &QDialog::finished, this, [this, name, endTold](int result) {
        if (*endTold || (result != mrOK && result != mrAbort))
            return;
        *endTold = true;
        notifyEnd(result == mrOK, name, {});
    });
}

void TWindowNotifications::notifyEnd(bool success, const QString& name, const QString& message) {
    if (windowInFront())
        return;
    if (availableId) {
        desktop->close(availableId);
        availableId = 0;
    }
    desktop->notify(success ? UpdateNotices::updateFinished(name)
                            : UpdateNotices::updateFailed(name, message));
}
