#include "SettingsKeeper.h"

#include "DeviceMgr.h"
#include "Logger.h"
#include "SettingRules.h"

std::optional<TKeptSettings> TKeptSettings::of(const TDeviceManager& manager) {
    if (!manager.isDeviceConnected() || manager.serialNumber().isEmpty())
        return std::nullopt;
    return TKeptSettings{manager.serialNumber(), manager.name(), manager.channel1(), manager.channel2(),
                         manager.talkRange()};
}

QString TKeptSettings::describe() const {
    return QStringLiteral("name \"%1\", channels %2,%3, TalkRange %4")
        .arg(name, SettingRules::channelLetter(channel1), SettingRules::channelLetter(channel2))
        .arg(talkRange);
}

TSettingsKeeper::TSettingsKeeper(TDeviceManager& m, TKeptSettings values, int timeoutMs, QObject* parent)
    : QObject(parent), manager(m), kept(std::move(values)) {
    limit.setSingleShot(true);
    limit.setInterval(timeoutMs);
    connect(&limit, &QTimer::timeout, this, [this] {
        finish(false, QStringLiteral("Settings not restored: the microphone did not come back in time (it had ") +
                          kept.describe() + QLatin1Char(')'));
    });
    limit.start();
    manager.addListener(this);
    manager.addConnectionListener(this);
}

TSettingsKeeper::~TSettingsKeeper() {
    manager.removeListener(this);
    manager.removeConnectionListener(this);
}

void TSettingsKeeper::startOver() {
    phase = TPhase::WaitingForMicrophone;
    toSend.clear();
    written.clear();
}

void TSettingsKeeper::deviceRemoved() {
    if (!done)
        startOver();
}

void TSettingsKeeper::deviceSummaryReceived() {
    if (done || manager.serialNumber() != kept.serialNumber)
        return;
    if (phase == TPhase::WaitingForMicrophone) {
        toSend.clear();
        if (manager.name() != kept.name)
            toSend.push_back(TDeviceManager::tagSetName);
        if (manager.channel1() != kept.channel1 || manager.channel2() != kept.channel2)
            toSend.push_back(TDeviceManager::tagSetChannels);
        if (manager.talkRange() != kept.talkRange)
            toSend.push_back(TDeviceManager::tagSetTalkRange);
        if (toSend.empty()) {
            finish(true, QStringLiteral("Settings kept: ") + kept.describe());
            return;
        }
        phase = TPhase::Writing;
        // Not from inside the manager's notification: a command sent now would change the link's tag
        // while the summary is still being handled.
        QTimer::singleShot(0, this, &TSettingsKeeper::sendNext);
        return;
    }
    if (phase == TPhase::ReadingBack) {
        const std::optional<TKeptSettings> now = TKeptSettings::of(manager);
        if (now && now->name == kept.name && now->channel1 == kept.channel1 && now->channel2 == kept.channel2 &&
            now->talkRange == kept.talkRange)
            finish(true, QStringLiteral("Settings kept: ") + kept.describe() +
                             QStringLiteral(" (written back after the update: ") + written.join(QStringLiteral(", ")) +
                             QLatin1Char(')'));
        else
            finish(false, QStringLiteral("Settings not restored: the microphone shows ") +
                              (now ? now->describe() : QStringLiteral("nothing")) + QStringLiteral(", not ") +
                              kept.describe());
    }
}

void TSettingsKeeper::sendNext() {
    if (done)
        return;
    if (toSend.empty()) {
        phase = TPhase::ReadingBack;
        if (!manager.RequestSummaryNow())
            finish(false, QStringLiteral("Settings not restored: the microphone could not be asked for its settings "
                                         "(it had ") +
                              kept.describe() + QLatin1Char(')'));
        return;
    }
    const int tag = toSend.front();
    bool sent = false;
    switch (tag) {
    case TDeviceManager::tagSetName:
        written << QStringLiteral("name");
        sent = manager.SetDeviceNameAsync(kept.name, this);
        break;
    case TDeviceManager::tagSetChannels:
        written << QStringLiteral("channels");
        sent = manager.SetChannelsAsync(kept.channel1, kept.channel2, this);
        break;
    default:
        written << QStringLiteral("TalkRange");
        sent = manager.SetTalkRangeAsync(kept.talkRange, this);
        break;
    }
    if (!sent && !done)
        finish(false, QStringLiteral("Settings not restored: the %1 could not be sent (it had ").arg(written.last()) +
                          kept.describe() + QLatin1Char(')'));
}

void TSettingsKeeper::asyncOperationCompleted(int tag, bool success) {
    if (done || phase != TPhase::Writing || toSend.empty() || toSend.front() != tag)
        return;
    if (!success && !manager.isDeviceConnected()) {
        startOver(); // it left USB: its restart, most likely; it is asked again when it is back
        return;
    }
    if (!success) {
        finish(false, QStringLiteral("Settings not restored: the microphone did not take the %1 (it had ")
                              .arg(written.last()) +
                          kept.describe() + QLatin1Char(')'));
        return;
    }
    toSend.erase(toSend.begin());
    QTimer::singleShot(0, this, &TSettingsKeeper::sendNext);
}

void TSettingsKeeper::finish(bool ok, const QString& text) {
    if (done)
        return;
    done = true;
    phase = TPhase::Done;
    limit.stop();
    if (manager.isDeviceConnected() && manager.serialNumber() == kept.serialNumber)
        versionAfter = manager.firmwareVersion();
    TLogger::info(text);
    emit finished(ok, text);
}
