#pragma once
// The microphone's restart after an update, and the settings it had before, brought back: when the
// microphone with that serial number reports again, whatever the new firmware reset is written back,
// then a fresh summary shows whether it held. The update job runs one after every successful flash.
// Without settings (a microphone that called for help told none) it only waits for the microphone to
// answer again, to learn its new version.

#include "DeviceManagerListeners.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

class TDeviceManager;

struct TKeptSettings {
    QString serialNumber;
    QString name;
    int channel1 = 0;
    int channel2 = 1;
    int talkRange = 3;

    // From the manager's current values; nothing while no summary tells them.
    static std::optional<TKeptSettings> of(const TDeviceManager& manager);
    // "name "Room 12", channels A,B, TalkRange 3"
    QString describe() const;
    // For the update history, kept there from before the load command; fromText gives nothing for an
    // empty or damaged text.
    QString toText() const;
    static std::optional<TKeptSettings> fromText(const QString& text);
};

class TSettingsKeeper : public QObject,
                        public IDeviceManagerListener,
                        public IDeviceManagerConnectionListener,
                        public IDeviceBrickedDeviceConnectedListener,
                        public IDeviceManagerDeviceAsyncOperationListener {
    Q_OBJECT

public:
    // Starts listening at once. timeoutMs bounds the whole wait (the restart and the writes).
    TSettingsKeeper(TDeviceManager& manager, TKeptSettings kept, int timeoutMs = 60000, QObject* parent = nullptr);
    // Without settings: the first microphone to report on the manager is taken as the one restarted.
    TSettingsKeeper(TDeviceManager& manager, std::optional<TKeptSettings> kept, int timeoutMs = 60000,
                    QObject* parent = nullptr);
    ~TSettingsKeeper() override;

    // When nothing has reported after this long, the manager's port is opened afresh once (unless it is
    // suspended): a restart quicker than the monitor's pass leaves the link on the port of before, on
    // which the microphone that came back never speaks. 0: never.
    void setReopenAfter(int ms);
    // Started at the end of a transfer: the microphone may still answer on its port of before for a
    // moment, then leaves USB for its restart. What it says before that is not taken; after ms without
    // a removal, the restart is taken as done already (too quick for the monitor to see).
    void awaitRestart(int ms);

    bool hasSettings() const { return kept.has_value(); }

    bool isDone() const { return done; }
    // The firmware version the microphone reported when the keeper ended; empty when it never came back.
    QString firmwareVersionAfter() const { return versionAfter; }
    // Something had to be written back.
    bool wroteBack() const { return !written.isEmpty(); }
    // The microphone came back calling for help: the update did not take. The keeper has ended then.
    bool calledForHelp() const { return helpCalled; }

    void deviceInfoChanged() override {}
    void deviceSummaryReceived() override;
    void asyncOperationCompleted(int tag, bool success) override;
    // A microphone that restarts (again), or whose port is opened afresh (the window suspends and resumes
    // its manager when its update dialog has closed), while its settings are written gets them once it
    // has reported again.
    void deviceConnected(bool) override;
    void deviceConnectedWithError() override {}
    void deviceRemoved() override;
    void brickedDeviceConnected(int portNumber) override;

signals:
    // The microphone reported again after its restart (the settings are written back from now on).
    void microphoneBack();
    // kept: every setting is as before (possibly after writing it back). text: "Settings kept: ..." or
    // "Settings not restored: ...", for the log and the user. Without settings: kept is whether the
    // microphone came back, and the text is empty.
    void finished(bool kept, const QString& text);

private:
    void sendNext();
    void startOver();
    void finish(bool kept, const QString& text);

    QString had() const; // " (it had name ..., ...)"

    TDeviceManager& manager;
    std::optional<TKeptSettings> kept;
    QTimer limit;
    QTimer reopen;
    enum class TPhase {
        WaitingForRestart,
        WaitingForMicrophone,
        Writing,
        ReadingBack,
        Done
    } phase = TPhase::WaitingForMicrophone;
    QTimer restartWait;
    bool connectedSinceStart = false;
    std::vector<int> toSend; // command tags still to send
    QStringList written;
    bool done = false;
    bool helpCalled = false;
    QString versionAfter;
};
