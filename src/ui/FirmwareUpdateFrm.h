#pragma once
// The modal dialog "Microphone Update": flashes one update file into the microphone on one COM port.
// It starts the flashing library's server on the file's folder, tells the microphone over the serial
// link to switch to its loader, waits for it to come back on USB, opens a flashing session on its port
// and polls it until success, failure or the overall time-out.

#include "BaseForm.h"
#include "DistributionServer.h"
#include "FlashSequence.h"
#include "UpdateReadiness.h"
#include "UpdateHistory.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
namespace Ui {
class TFirmwareUpdateForm;
}

class TFirmwareUpdateForm : public TBaseForm {
    Q_OBJECT

public:
    // Posted messages (first parameter the session state where one applies; no handler reads it).
    static constexpr int WM_UPDATE_FAILED = 0x8000 + 1;
    static constexpr int WM_UPDATE_SUCCEEDED = 0x8000 + 2;
    static constexpr int WM_UPDATE_AUTOSTART = 0x8000 + 3;

    // Waits and timers in milliseconds.
    struct TTimings {
        int pauseAfterLoadMs = 3000; // after the load command, before looking for the microphone
        int firstWaitMs = 5000;      // for the microphone to reappear on USB
        int secondWaitMs = 30000;    // after asking the user to replug it
        int statusPollMs = 50;
        int overallTimeoutMs = 60000; // from the load command to the end of the transfer
    };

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
    // The checks before the microphone is sent to its loader; by default those of UpdateReadiness for
    // this file and port. Replaceable for tests.
    std::function<std::vector<TReadinessItem>()> readiness;
    // Where the attempt is recorded: the data folder's history unless a caller says otherwise; null
    // records nothing.
    std::shared_ptr<TUpdateHistory> history;
    // The microphone as the caller knows it before the flash (serial number, product, version), for
    // the history; the file is filename.
    TAttemptStart microphone;
    // The row of this dialog's attempt, -1 before the start or when it could not be written.
    qint64 historyId() const { return historyRow; }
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
    void statusTimerTimer();
    void timeoutTimerTimer();

    // Serves updateFile (and the key set beside it) to the loader.
    bool StartServer(const QString& updateFile, QString& message);
    void StopServer();
    bool sendUloadCommand(const QString& fileName, QString& message);
    bool startSession(QString& message);
    void endSession();
    void terminateSession();
    void reportError(const QString& text);
    // The application's event loops end while the dialog waits for the microphone.
    void abandonStart();
    // Runs the event loop until ready() holds or ms pass; false when the time ran out or the dialog
    // was closed meanwhile.
    bool waitWhileHandlingMessages(int ms, const std::function<bool()>& ready);
    void postMessage(int message, int state);
    void setStatus(const QString& text);
    std::vector<TReadinessItem> defaultReadiness(bool localized) const;
    // Runs the checks; on a failure shows them with their fixes under the buttons and keeps Start
    // disabled. False when an item failed; message is then what a started update reports.
    bool checkReadiness(QString& message);
    void beginHistory();
    void completeHistory(const QString& result);

    std::unique_ptr<Ui::TFirmwareUpdateForm> form;
    class QLabel* readinessLabel = nullptr;
    QTimer* statusTimer;
    QTimer* timeoutTimer;
    bool updateRunning = false;
    bool started = false;  // Start pressed: the dialog closes only by itself from now on
    bool finished = false; // the result is set; the start sequence must not carry on
    bool uloadSent = false;    // the microphone has been told to switch to its loader
    bool sessionEnded = false; // endSession has run: nothing is left running
    bool endRequested = false; // no message box any more
    bool quitting = false;     // the application's event loops have been told to end
    pwsdsSession_t winSDSSession = nullptr;

    qint64 historyRow = -1;
    QElapsedTimer attemptClock;
    qint64 bytesSent = 0;
    int lastState = -1;
    QString lastMessage; // the error shown (or due) to the user
};
