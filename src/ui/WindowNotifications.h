#pragma once
// The main window's desktop notifications: a firmware update found while the window is behind others
// or minimised ("A firmware update is available for <name>", whose "Update Now" brings the window up
// and opens the update, as the window's own button does), and the end of an update the user is not
// watching. The window's "-updatenow" switch, from its own start or a later start's (padmist-cli's
// notifications start the window so), asks for the same.

#include "DesktopNotifier.h"
#include "OneInstance.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TFirmwareUpdater;
class TFirmwareUpdateForm;
class QWidget;

class TWindowNotifications : public QObject {
    Q_OBJECT
public:
    // What it needs of the window.
    struct TWindow {
        QWidget* widget = nullptr;            // the main window, parent of the update dialogs
        std::function<bool()> updateNowReady; // "Update Now" is enabled and no modal window is open
        std::function<void()> clickUpdateNow;
        std::function<QString()> microphoneName;
        std::function<QString()> serialNumber;
        std::function<QString()> installedVersion; // the connected microphone's firmware
        std::function<QString()> offeredVersion;   // the newest firmware file's
    };
    struct TSettings {
        // How long a request for "Update Now" waits for the update check and the microphone.
        int updateNowWaitMs = 120000;
        int readyPollMs = 200;
    };
    TSettings settings;

    // notifier: the session bus's service unless a test gives another.
    TWindowNotifications(TWindow window, TFirmwareUpdater& updater,
                         std::unique_ptr<TDesktopNotifier> notifier = {}, QObject* parent = nullptr);
    ~TWindowNotifications() override;

    // The window's switches (without the program's name), or a later start's with its activation:
    // "-updatenow" asks for the update.
    void handleSwitches(const QStringList& params, const TOneInstance::TActivation& activation = {});
    // The updater has looked at the microphone and the files again.
    void availabilityChanged();

    // The user sees the window: the program is the active one and the window is not minimised.
    bool windowInFront() const;
    TDesktopNotifier& notifier() { return *desktop; }
    // Another notification service (tests: one on a bus of their own).
    void setNotifier(std::unique_ptr<TDesktopNotifier> notifier);
    // An "Update Now" asked for and still waiting for the microphone (tests).
    bool updateNowPending() const { return readyPoll.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requestUpdateNow();
    void pollReady();
    void watchDialog(TFirmwareUpdateForm* dialog);
    void notifyEnd(bool success, const QString& name, const QString& message);

    TWindow window;
    TFirmwareUpdater& updater;
    std::unique_ptr<TDesktopNotifier> desktop;
    QTimer readyPoll;
    qint64 updateNowDeadline = 0;
    bool availabilityQueued = false;
    // The microphones and versions told about, "serial|version": each once a run.
    QSet<QString> told;
    uint availableId = 0;
    QSet<TFirmwareUpdateForm*> watched;
};
