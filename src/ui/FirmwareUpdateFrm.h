#pragma once
// The modal dialog "Microphone Update": shows one firmware update (TUpdateJob) of the microphone on one
// COM port, from the checks before it to its end, and keeps the user from closing it once it runs.

#include "BaseForm.h"
#include "UpdateJob.h"
#include "UpdateReadiness.h"
#include "UpdateHistory.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFirmwareUpdateForm;
}

class TFirmwareUpdateForm : public TBaseForm {
    Q_OBJECT

public:
    // Posted to itself when shown: starts the update with the "update" switch.
    static constexpr int WM_UPDATE_AUTOSTART = 0x8000 + 3;

    using TTimings = TUpdateJob::TTimings;

    // The device link every new dialog starts with: the program's device manager and its serial link.
    static TUpdateDeviceAccess& defaultDeviceAccess();

    explicit TFirmwareUpdateForm(QWidget* owner = nullptr);
    ~TFirmwareUpdateForm() override;

    // Set by the caller before showing.
    QString filename;    // full path of the update file
    int portNumber = 0;  // COM port number of the microphone

    TTimings timings;
    TUpdateDeviceAccess device;
    // From the command line unless a caller says otherwise.
    bool autoStart = false; // "update": start when shown
    bool quiet = false;     // "quiet": no message after success
    // The microphone asked for an update instead of answering: the checks skip what it cannot tell.
    bool callsForHelp = false;
    // What the checks look at, as the planner gave it; unset: read from the program's device manager.
    std::optional<TReadinessInput> readinessInput;
    // The checks before the microphone is sent to its loader; by default those of UpdateReadiness for
    // the input above. Replaceable for tests.
    std::function<std::vector<TReadinessItem>()> readiness;
    // Where the attempt is recorded: the data folder's history unless a caller says otherwise; null
    // records nothing.
    std::shared_ptr<TUpdateHistory> history;
    // The microphone as the caller knows it before the flash (serial number, product, version), for
    // the history; the file is filename.
    TAttemptStart microphone;
    // What the new firmware may reset, written back after the restart; none for a microphone that
    // called for help.
    std::optional<TKeptSettings> kept;
    // The update, for its restart and settings, which go on after the dialog closes; null before the
    // start. The dialog no longer shows it afterwards.
    std::unique_ptr<TUpdateJob> releaseJob();
    // The row of this dialog's attempt, -1 before the start or when it could not be written.
    qint64 historyId() const { return job ? job->historyId() : -1; }
    // The modal boxes, replaceable so tests can watch them.
    std::function<void(const QString&)> errorBox;
    std::function<void(const QString&)> infoBox;

    // The program is asked to end. Before the microphone has been sent to its loader the dialog closes at
    // once (Cancel); after that the update runs to its end, which closes the dialog without the closing
    // message. True while the update still runs.
    bool requestEnd();

    void done(int result) override;
    // Refused once the update has started (Escape and the like).
    void reject() override;

protected:
    void FormShow() override;
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void startBttnClick();
    void jobStep(TUpdateJob::TStep step);
    void jobFinished(bool success, const QString& message);
    void reportError(const QString& text);
    void setStatus(const QString& text);
    std::vector<TReadinessItem> defaultReadiness(bool localized) const;
    // Runs the checks and logs them; on a failure shows them with their fixes under the buttons and keeps
    // Start disabled.
    std::vector<TReadinessItem> checkReadiness();

    std::unique_ptr<Ui::TFirmwareUpdateForm> form;
    class QLabel* readinessLabel = nullptr;
    std::unique_ptr<TUpdateJob> job;
    bool started = false;  // Start pressed: the dialog closes only by itself from now on
    bool finished = false; // the dialog has ended
    bool endRequested = false; // no message box any more
};
