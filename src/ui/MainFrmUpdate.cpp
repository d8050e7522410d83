// The firmware-update members of the main window. The work is TFirmwareUpdater's (src/ui, beside the
// update dialog), which asks the update planner (src/update); the
// window gives it its pages, buttons and label, and forwards its messages, buttons and the device
// manager's call for help to it.
#include "MainFrm.h"

#include "DeviceAccess.h"
#include "FirmwareUpdater.h"
#include "Options.h"
#include "UtilsGui.h"
#include "WindowNotifications.h"
#include "ui_MainFrm.h"

#include <QApplication>
#include <QMetaObject>

void TMainForm::createUpdater() {
    firmwareUpdater = std::make_unique<TFirmwareUpdater>(TFirmwareUpdater::TWindow{
        this,
        [this] { showStartPage(); },
        [this] { showUpdatePage(); },
        // The updater enables the controls when a microphone is connected; they only count on the
        // microphone page: on the error page or while the summary is awaited they stay disabled.
        [this](bool enabled) { enableControls(enabled && state == TAppState::Editing); },
        [this](const QString& text) {
            form->updateInfoLabel->setText(displayText(text));
            if (windowNotifications)
                windowNotifications->availabilityChanged();
        },
        // Queued: the update may have been started from inside the device manager's notification,
        // and closing stops the device manager.
        [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); },
    });
}

void TMainForm::createNotifications() {
    windowNotifications = std::make_unique<TWindowNotifications>(
        TWindowNotifications::TWindow{
            this,
            [this] {
                return state == TAppState::Editing && form->updateNowBttn->isEnabled() &&
                       firmwareUpdater->updateCheckFinished() && !QApplication::activeModalWidget();
            },
            [this] { form->updateNowBttn->click(); },
            [] { return deviceManager().name(); },
            [] { return deviceManager().serialNumber(); },
            [] { return deviceManager().firmwareVersion(); },
            [this] { return firmwareUpdater->check.localFirmwareVersion.toShortString(); },
        },
        *firmwareUpdater);
    windowNotifications->handleSwitches(QApplication::arguments().mid(1));
}

void TMainForm::WMCheckForUpdates() {
    QString baseUrl = options() ? options()->harluneServerURL : TOptions::defaultHarluneServerURL;
    // The request paths are appended directly; an address typed without its final "/" still works.
    if (!baseUrl.endsWith(QLatin1Char('/')))
        baseUrl += QLatin1Char('/');
    firmwareUpdater->checkForUpdates(baseUrl);
}

void TMainForm::updateFirmwareLabel() { firmwareUpdater->updateFirmwareLabel(); }

void TMainForm::updateNowBttnClick() { firmwareUpdater->updateNowBttnClick(); }

void TMainForm::updateBttnClick() { firmwareUpdater->updateBttnClick(); }

void TMainForm::brickedDeviceConnected(int portNumber) { firmwareUpdater->brickedDeviceConnected(portNumber); }
