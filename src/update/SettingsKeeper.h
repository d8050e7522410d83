#pragma once
// The settings a microphone had before an update, brought back afterwards: when the microphone with
// that serial number reports again, whatever the new firmware reset is written back, then a fresh
// summary shows whether it held. The window runs one after each update; the command line writes back
// with its own read-back of every microphone.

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
};

class TSettingsKeeper : public QObject,
                        public IDeviceManagerListener,
                        public IDeviceManagerConnectionListener,
                        public IDeviceManagerDeviceAsyncOperationListener {
    Q_OBJECT

public:
    // Starts listening at once. timeoutMs bounds the whole wait (the restart and the writes).
    TSettingsKeeper(TDeviceManager& manager, TKeptSettings kept, int timeoutMs = 60000, QObject* parent = nullptr);
    ~TSettingsKeeper() override;

    bool isDone() const { return done; }
    // The firmware version the microphone reported when the keeper ended; empty when it never came back.
    QString firmwareVersionAfter() const { return versionAfter; }
    // Something had to be written back.
    bool wroteBack() const { return !written.isEmpty(); }

    void deviceInfoChanged() override {}
    void deviceSummaryReceived() override;
    void asyncOperationCompleted(int tag, bool success) override;
    // A microphone that restarts (again) while its settings are written gets them once it is back.
    void deviceConnected(bool) override {}
    void deviceConnectedWithError() override {}
    void deviceRemoved() override;

signals:
    // kept: every setting is as before (possibly after writing it back). text: "Settings kept: ..." or
    // "Settings not restored: ...", for the log and the user.
    void finished(bool kept, const QString& text);

private:
    void sendNext();
    void startOver();
    void finish(bool kept, const QString& text);

    TDeviceManager& manager;
    TKeptSettings kept;
    QTimer limit;
    enum class TPhase { WaitingForMicrophone, Writing, ReadingBack, Done } phase = TPhase::WaitingForMicrophone;
    std::vector<int> toSend; // command tags still to send
    QStringList written;
    bool done = false;
    QString versionAfter;
};
