#pragma once
// An update whose program ended after the microphone was sent to its loader (stopped, killed, or the
// flash failed) leaves its history row unfinished: the settings it kept from before the load command
// may not be back, and whether the update took is not known. The first program that meets that
// microphone again (by its serial number, answering normally) finishes it: it writes back what differs
// from the kept settings, compares the version with the file's, and records both in the row.

#include "SettingsKeeper.h"
#include "UpdateHistory.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class TDeviceManager;

class TUnfinishedUpdate : public QObject {
    Q_OBJECT

public:
    TUnfinishedUpdate(TDeviceManager& manager, std::shared_ptr<TUpdateHistory> history, int timeoutMs = 30000,
                      QObject* parent = nullptr);
    ~TUnfinishedUpdate() override;

    // Looks for an unfinished attempt of the microphone the manager serves now and finishes it. False
    // when there is none (finished is not emitted then).
    bool start();
    bool isDone() const { return done; }
    // What was learnt and done, for the log and the user ("The update of 12 May ... ").
    QString text() const { return summary; }

signals:
    void finished(bool ok, const QString& text);

private:
    void end(bool settingsOk, const QString& settingsText);

    TDeviceManager& manager;
    std::shared_ptr<TUpdateHistory> history;
    int timeoutMs;
    std::unique_ptr<TSettingsKeeper> keeper;
    TUnfinishedAttempt attempt;
    QString versionNow;
    bool done = false;
    QString summary;
};
