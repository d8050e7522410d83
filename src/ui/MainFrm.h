#pragma once
// The main window: the visible state machine of the program. It listens to the device manager, shows
// the connected microphone, opens the settings dialogs and reports their outcome.

#include "BaseForm.h"
#include "DeviceManagerListeners.h"
#include "DeviceMgr.h"
#include "HL.Types.h"
#include "OneInstance.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <memory>

namespace Ui {
class TMainForm;
}
class QLabel;
class TFirmwareUpdater;
class TOptions;
class TPowerMonitor;
class TWindowNotifications;

enum class TAppState { Idle, Editing, Error, FirmwareUpdate };
enum class TMicType { Teacher, Student, Indeterminate };

class TMainForm : public TBaseForm,
                  public IDeviceManagerListener,
                  public IDeviceManagerConnectionListener,
                  public IDeviceBrickedDeviceConnectedListener,
                  public IDeviceManagerDeviceAsyncOperationListener {
    Q_OBJECT
public:
    // Posted to itself when first shown: starts the update check. Its end (WM_UPDATE_CHECK_DONE) is the
    // update check's checkDone, which the updater handles on this thread.
    static constexpr int WM_CHECK_FOR_UPDATES = 0x8000 + 101;
    static constexpr QEvent::Type CheckForUpdatesEvent = static_cast<QEvent::Type>(QEvent::User + WM_CHECK_FOR_UPDATES);

    struct TStartOptions {
        // Claim the one-instance name before anything else; off for tests that build several windows.
        bool oneInstance = true;
        // Follow the system's sleep and wake.
        bool powerEvents = true;
    };

    explicit TMainForm(TStartOptions startOptions);
    TMainForm() : TMainForm(TStartOptions{}) {}
    ~TMainForm() override;

    // True when another instance took this start's parameters: the window was not created and the
    // process should end without showing anything.
    bool handedOverToFirstInstance() const { return handedOver; }

    TAppState appState() const { return state; }
    void showStartPage();
    void showMainPage();
    void showErrorPage();
    void showUpdatePage();
    void enableControls(bool enabled);

    // The error page's line on why the port did not open; empty when there is nothing to add.
    static QString openFailureLine(const TDeviceManager::TOpenFailure& failure);
    // The picture beside the logo with the window's subject drawn on it.
    static QPixmap titleStrip(const QString& title, qreal ratio);

    static TMicType micTypeOfProduct(const QString& productId);
    // The picture resource of a microphone kind.
    static QString micImageName(TMicType type);
    void showMicImage(TMicType type);

    // Handler of the power events: 4 suspends, 6 and 18 resume, everything else is ignored.
    void powerBroadcast(int eventCode);

    // IDeviceManagerListener
    void deviceInfoChanged() override;
    void deviceSummaryReceived() override;
    // IDeviceManagerConnectionListener
    void deviceConnected(bool queryingDisabled) override;
    void deviceConnectedWithError() override;
    void deviceRemoved() override;
    // IDeviceBrickedDeviceConnectedListener
    void brickedDeviceConnected(int portNumber) override;
    // IDeviceManagerDeviceAsyncOperationListener
    void asyncOperationCompleted(int tag, bool success) override;

    // Button handlers of the Options section and the name button.
    void setNameBttnClick();
    void talkRangeBttnClick();
    void channelsBttnClick();
    void defaultsBttnClick();
    void helpBttnClick();

    Ui::TMainForm& ui() { return *form; }
    // The firmware-update members: check, label, "Update Now", "Update From File", the call for help.
    TFirmwareUpdater& updater() { return *firmwareUpdater; }
    // The desktop notifications about updates, and the "-updatenow" switch.
    TWindowNotifications& notifications() { return *windowNotifications; }

    // Escape must not close the program's main window.
    void reject() override {}

signals:
    // The window has closed (after FormClose): the program ends.
    void formClosed();

protected:
    void FormShow() override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void OneInstanceInstanceStarted(const QStringList& params, const TOneInstance::TActivation& activation);
    void setupLook();
    // Work the first screen does not need, started once the window has been painted.
    void afterFirstPaint();
    void showPagePicture(QLabel* label, const QString& picture);
    // The pages other than the start page wait outside the stack until first needed.
    void holdBackPages();
    void restorePages();
    void showPage(QWidget* page);

    // ----- Firmware update, in MainFrmUpdate.cpp: forwards to firmwareUpdater -------------------------
    void createUpdater();
    void createNotifications();
    void WMCheckForUpdates();
    void updateFirmwareLabel();
    void updateNowBttnClick();
    void updateBttnClick();
    // ---------------------------------------------------------------------------------------------------

    std::unique_ptr<Ui::TMainForm> form;
    TStartOptions startOptions;
    bool handedOver = false;
    bool created = false;
    bool closed = false;
    TOneInstance* oneInstance = nullptr;
    TPowerMonitor* powerMonitor = nullptr;
    bool afterFirstPaintScheduled = false;
    bool afterFirstPaintDone = false;
    static constexpr int afterFirstPaintFallbackMs = 1000;
    std::unique_ptr<TOptions> ownedOptions;

    TAppState state = TAppState::Idle;
    // A device notification found a modal window open and left the buttons alone; they are set once
    // the last modal window has closed.
    bool buttonsWaitForModal = false;
    std::unique_ptr<TFirmwareUpdater> firmwareUpdater;
    std::unique_ptr<TWindowNotifications> windowNotifications;
    QList<QWidget*> heldBackPages;
};
