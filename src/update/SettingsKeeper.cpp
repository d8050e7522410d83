#include "SettingsKeeper.h"

#include "DeviceMgr.h"
#include "Logger.h"
#include "SettingRules.h"

#include <QJsonDocument>
#include <QJsonObject>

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

QString TKeptSettings::toText() const {
    const QJsonObject o{{QStringLiteral("serialNumber"), serialNumber},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("channel1"), channel1},
                        {QStringLiteral("channel2"), channel2},
                        {QStringLiteral("talkRange"), talkRange}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<TKeptSettings> TKeptSettings::fromText(const QString& text) {
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    const auto number = [&o](const char* key) {
        return o.value(QLatin1String(key));
    };
    if (!o.value(QStringLiteral("serialNumber")).isString() || !o.value(QStringLiteral("name")).isString() ||
        !number("channel1").isDouble() || !number("channel2").isDouble() || !number("talkRange").isDouble())
        return std::nullopt;
    TKeptSettings kept{o.value(QStringLiteral("serialNumber")).toString(),
                       o.value(QStringLiteral("name")).toString(), number("channel1").toInt(),
                       number("channel2").toInt(), number("talkRange").toInt()};
    if (kept.serialNumber.isEmpty())
        return std::nullopt;
    return kept;
}

TSettingsKeeper::TSettingsKeeper(TDeviceManager& m, TKeptSettings values, int timeoutMs, QObject* parent)
    : TSettingsKeeper(m, std::optional<TKeptSettings>(std::move(values)), timeoutMs, parent) {}

TSettingsKeeper::TSettingsKeeper(TDeviceManager& m, std::optional<TKeptSettings> values, int timeoutMs,
                                 QObject* parent)
    : QObject(parent), manager(m), kept(std::move(values)) {
    limit.setSingleShot(true);
    limit.setInterval(timeoutMs);
    connect(&limit, &QTimer::timeout, this, [this] {
        if (!kept) {
            TLogger::error(QStringLiteral("The microphone did not answer after the update within %1 s")
                               .arg(limit.interval() / 1000));
            finish(false, QString());
            return;
        }
        finish(false,
               QStringLiteral("Settings not restored: the microphone did not come back in time") + had());
    });
    limit.start();
    reopen.setSingleShot(true);
    connect(&reopen, &QTimer::timeout, this, [this] {
        if (done || phase != TPhase::WaitingForMicrophone || manager.isSuspended())
            return;
        TLogger::info(
            QStringLiteral("Nothing reported since the update: the microphone's port is opened afresh"));
        manager.Suspend();
        manager.Resume();
    });
    manager.addListener(this);
    manager.addConnectionListener(this);
    manager.addBrickedListener(this);
}

void TSettingsKeeper::awaitRestart(int ms) {
    if (done)
        return;
    phase = TPhase::WaitingForRestart;
    connectedSinceStart = manager.isDeviceConnected();
    restartWait.setSingleShot(true);
    restartWait.setInterval(ms);
    restartWait.callOnTimeout(this, [this] {
        if (done || phase != TPhase::WaitingForRestart)
            return;
        phase = TPhase::WaitingForMicrophone;
        manager.RequestSummaryNow(); // refused while one is on its way, which serves as well
    });
    restartWait.start();
}

void TSettingsKeeper::setReopenAfter(int ms) {
    reopen.stop();
    if (ms > 0 && !done) {
        reopen.setInterval(ms);
        reopen.start();
    }
}

QString TSettingsKeeper::had() const {
    return kept ? QStringLiteral(" (it had ") + kept->describe() + QLatin1Char(')') : QString();
}

TSettingsKeeper::~TSettingsKeeper() {
    manager.removeListener(this);
    manager.removeConnectionListener(this);
    manager.removeBrickedListener(this);
}

void TSettingsKeeper::startOver() {
    phase = TPhase::WaitingForMicrophone;
    toSend.clear();
    written.clear();
}

void TSettingsKeeper::deviceConnected(bool queryingDisabled) {
    // A suspended manager only reports a microphone present: it serves none.
    if (!queryingDisabled)
        connectedSinceStart = true;
    if (!done && (phase == TPhase::Writing || phase == TPhase::ReadingBack))
        startOver();
}

void TSettingsKeeper::deviceRemoved() {
    if (done)
        return;
    // A manager that resumes reports a removal of whatever it served before its suspension: only a
    // microphone it has served since counts as leaving for its restart.
    if (phase == TPhase::WaitingForRestart && !connectedSinceStart)
        return;
    // Still served: another microphone left, or a resume's notice reached us only after the reconnection
    // (a listener before us ran the event loop inside the notice).
    if (manager.isDeviceConnected())
        return;
    restartWait.stop();
    startOver();
}

void TSettingsKeeper::brickedDeviceConnected(int portNumber) {
    Q_UNUSED(portNumber);
    // Before the restart, what answers is still the loader's port of the transfer.
    if (done || phase == TPhase::WaitingForRestart)
        return;
    helpCalled = true;
    TLogger::error(QStringLiteral("The microphone still calls for an update after the update"));
    finish(false, kept ? QStringLiteral("Settings not restored: the microphone still needs an update") + had()
                       : QString());
}

void TSettingsKeeper::deviceSummaryReceived() {
    if (done || (kept && manager.serialNumber() != kept->serialNumber))
        return;
    if (phase == TPhase::WaitingForMicrophone) {
        reopen.stop();
        emit microphoneBack();
        if (done)
            return;
        if (!kept) {
            versionAfter = manager.firmwareVersion();
            finish(true, QString());
            return;
        }
        toSend.clear();
        if (manager.name() != kept->name)
            toSend.push_back(TDeviceManager::tagSetName);
        if (manager.channel1() != kept->channel1 || manager.channel2() != kept->channel2)
            toSend.push_back(TDeviceManager::tagSetChannels);
        if (manager.talkRange() != kept->talkRange)
            toSend.push_back(TDeviceManager::tagSetTalkRange);
        if (toSend.empty()) {
            finish(true, QStringLiteral("Settings kept: ") + kept->describe());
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
        if (now && now->name == kept->name && now->channel1 == kept->channel1 &&
            now->channel2 == kept->channel2 && now->talkRange == kept->talkRange)
            finish(true, QStringLiteral("Settings kept: ") + kept->describe() +
                             QStringLiteral(" (written back after the update: ") +
                             written.join(QStringLiteral(", ")) + QLatin1Char(')'));
        else
            finish(false, QStringLiteral("Settings not restored: the microphone shows ") +
                              (now ? now->describe() : QStringLiteral("nothing")) + QStringLiteral(", not ") +
                              kept->describe());
    }
}

void TSettingsKeeper::sendNext() {
    // Queued: the microphone may have left meanwhile, and is asked afresh when it is back.
    if (done || phase != TPhase::Writing)
        return;
    if (toSend.empty()) {
        phase = TPhase::ReadingBack;
        if (!manager.RequestSummaryNow())
            finish(false, QStringLiteral(
                              "Settings not restored: the microphone could not be asked for its settings") +
                              had());
        return;
    }
    const int tag = toSend.front();
    const QString what = tag == TDeviceManager::tagSetName       ? QStringLiteral("name")
                         : tag == TDeviceManager::tagSetChannels ? QStringLiteral("channels")
                                                                 : QStringLiteral("TalkRange");
    written << what;
    bool sent = false;
    switch (tag) {
    case TDeviceManager::tagSetName:
        sent = manager.SetDeviceNameAsync(kept->name, this);
        break;
    case TDeviceManager::tagSetChannels:
        sent = manager.SetChannelsAsync(kept->channel1, kept->channel2, this);
        break;
    default:
        sent = manager.SetTalkRangeAsync(kept->talkRange, this);
        break;
    }
    // A refused send is told at once through asyncOperationCompleted, which may have ended the keeper or
    // started it over already.
    if (!sent && !done && phase == TPhase::Writing)
        finish(false, QStringLiteral("Settings not restored: the %1 could not be sent").arg(what) + had());
}

void TSettingsKeeper::asyncOperationCompleted(int tag, bool success) {
    if (done || phase != TPhase::Writing || toSend.empty() || toSend.front() != tag)
        return;
    if (!success && !manager.isDeviceConnected()) {
        startOver(); // it left USB: its restart, most likely; it is asked again when it is back
        return;
    }
    // A refusal or a reply later than the manager waits: what the microphone shows when it is asked
    // afresh decides, after the other settings have been written.
    if (!success)
        TLogger::info(
            QStringLiteral("No confirmation of the %1 written back: it is read back").arg(written.last()));
    toSend.erase(toSend.begin());
    QTimer::singleShot(0, this, &TSettingsKeeper::sendNext);
}

void TSettingsKeeper::finish(bool ok, const QString& text) {
    if (done)
        return;
    done = true;
    phase = TPhase::Done;
    limit.stop();
    reopen.stop();
    restartWait.stop();
    // A microphone that calls for help tells no version: what the manager still holds is from before.
    if (kept && !helpCalled && manager.isDeviceConnected() && manager.serialNumber() == kept->serialNumber)
        versionAfter = manager.firmwareVersion();
    if (!text.isEmpty())
        TLogger::info(text);
    emit finished(ok, text);
}
