#pragma once
// The main window's firmware-update members, kept together so the window only forwards to them: the
// start-up check (key set, local scan, server check, label and "Update Now" availability), and the three
// ways of starting a flash ("Update Now", "Update From File", a microphone that calls for help).

#include "FirmwareUpdateFrm.h"
#include "HL.Types.h"
#include "SettingsKeeper.h"
#include "UpdateCheck.h"
#include "UpdatePlanner.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

class TFirmwareUpdater : public QObject {
    Q_OBJECT

public:
    // What the updater needs of its window.
    struct TWindow {
        QWidget* owner = nullptr; // parent of the dialogs
        std::function<void()> showStartPage;
        std::function<void()> showUpdatePage;
        std::function<void(bool)> enableControls;
        std::function<void(const QString&)> setUpdateLabel; // updateInfoLabel's text
        // Ends the program. It may be called from inside a notification of the device manager, which
        // closing stops, so it closes from the event loop rather than at once.
        std::function<void()> closeWindow;
    };
    // What it needs of the device manager; bound to deviceManager() (DeviceAccess.h) by default.
    struct TDevice {
        std::function<bool()> isDeviceConnected;
        std::function<THLVersionNumber()> currentFirmwareVersion;
        std::function<int()> currentPortNumber; // 0 without a current device
        std::function<void()> suspend;
        std::function<void()> resume;
        // The settings an update must keep, read before it; nothing when no summary tells them. The
        // update job brings them back after the microphone's restart.
        std::function<std::optional<TKeptSettings>()> keptSettings;
        // What the planner is told of the microphone on a port beyond the values above (its device,
        // serial number, product, battery); unset: only those values.
        std::function<void(TPlannedMicrophone&)> describe{};
    };

    explicit TFirmwareUpdater(TWindow window, QObject* parent = nullptr);
    ~TFirmwareUpdater() override;

    TDevice device;
    TUpdateCheck check;
    // Replaceable for tests: the modal boxes, the file dialog (start folder, start name; empty when
    // cancelled), the update dialog (the plan; done is called with its result once it has closed: it is
    // not waited for in a nested event loop) and the question before an update from a file whose
    // version is not newer (true: go on).
    std::function<void(const QString&)> errorBox;
    std::function<void(const QString&)> infoBox;
    std::function<bool(const QString&)> confirmBox;
    std::function<QString(const QString& folder, const QString& name)> chooseFile;
    std::function<void(const UpdatePlanner::TPlan& plan, std::function<void(int result)> done)>
        showUpdateDialog;
    std::function<void()> terminateApplication;
    // The base update file's folder: the program's folder unless a test says otherwise.
    QString programFolder;
    // "update" on the command line: the program ends after the update, once the microphone is back from
    // its restart (or its wait is over).
    bool closeAfterUpdate = false;
    // "quiet" as well: an unattended update, so a microphone that calls for help is flashed without
    // first waiting for the user to acknowledge a message.
    bool quiet = false;
    // Waits of every update dialog this opens (tests shorten them).
    TFirmwareUpdateForm::TTimings dialogTimings;
    // Runs work at once, or, inside a hand-over of the USB monitor, once that has returned: the monitor
    // thread must not wait for the user. The program's monitor by default.
    std::function<void(std::function<void()>)> outsideHandOver;

    bool firmwareUpdateAvailable() const { return updateAvailable; }
    // True once the end of the update check has been handled (tests wait for it).
    bool updateCheckFinished() const { return checkFinished; }

    // Handler of WM_CHECK_FOR_UPDATES: key set, local scan, server check on its worker.
    void checkForUpdates(const QString& baseUrl);
    // Handler of WM_UPDATE_CHECK_DONE.
    void updateCheckDone();
    // Recomputes the availability and the label; the window calls it whenever the microphone changes.
    void updateFirmwareLabel();

    void updateNowBttnClick();
    void updateBttnClick();
    void brickedDeviceConnected(int portNumber);
    // The update dialog is open (or its end is being handled).
    bool isFlashing() const { return flashing; }
    // The microphone answered a summary: an update of it that an earlier program left unfinished is
    // finished now (settings written back, result recorded), once per serial number and run.
    void microphoneAnswered();
    // Flashes the base file into the microphone that calls for help on that port; afterwards runs once
    // the update dialog has closed (at once when none opened).
    void updateBrickedDevice(int portNumber, std::function<void()> afterwards = {});

    // The program is asked to end. An update whose microphone has not yet been sent to its loader is
    // cancelled at once, and none starts any more; one that has gone further runs to its end, without
    // its closing message. True while such an update still runs: the window closes once it is over.
    bool requestEnd();

private:
    // The microphone as the planner sees it.
    TPlannedMicrophone plannedMicrophone(int portNumber, bool callsForHelp) const;
    // Shows the planner's refusal; false when there was one.
    bool accepted(const UpdatePlanner::TPlan& plan);
    // Opens the update dialog for the plan; afterwards runs once it has closed and the window is
    // restored.
    void runFirmwareUpdate(const UpdatePlanner::TPlan& plan, std::function<void()> afterwards = {});
    void dialogClosed(int result, const std::optional<TKeptSettings>& kept, std::function<void()> afterwards);

    TWindow window;
    bool updateAvailable = false;
    // The window starts the check a moment after it appears; a microphone that reports before then
    // still awaits it.
    bool checkStarted = false;
    // A flash is running: the check's end waits for it, because its scan deletes older firmware files
    // and one of them may be the file being flashed.
    bool flashing = false;
    bool checkDonePending = false;
    bool checkFinished = false;
    bool endRequested = false;
    // The update dialog while it is open.
    QPointer<TFirmwareUpdateForm> updateDialog;
    // The last update once its dialog has closed: its restart and the settings it brings back.
    std::unique_ptr<TUpdateJob> lastJob;
    // An earlier program's unfinished update being finished, and the microphones looked at for one.
    std::unique_ptr<class TUnfinishedUpdate> unfinished;
    QSet<QString> unfinishedLookedAt;
    // Tells the end of the last update's restart step; thenClose: the program ends after it.
    void followJob(bool thenClose);
    // The update's failure in the user's language.
    QString shownFailure(const QString& message) const;

public:
    // The last update's job while its restart step works, else null (tests).
    TUpdateJob* jobAfterDialog() const { return lastJob && !lastJob->isDone() ? lastJob.get() : nullptr; }
};
