/*
 * Closes the history row an interrupted update left behind. `start` takes the connected
 * microphone's newest unfinished row, closes the older ones and hands the kept settings to a
 * keeper, whose `finished` signal leads to `end`. `end` judges the version, writes the row and
 * emits `finished`; without usable settings `start` calls it directly.
 */
#include "UnfinishedUpdate.h"

#include "DeviceMgr.h"
#include "Logger.h"
#include "UpdateMessages.h"

TUnfinishedUpdate::TUnfinishedUpdate(TDeviceManager& m, std::shared_ptr<TUpdateHistory> h, int timeout,
                                     QObject* parent)
    : QObject(parent), manager(m), history(std::move(h)), timeoutMs(timeout) {}

TUnfinishedUpdate::~TUnfinishedUpdate() = default;

bool TUnfinishedUpdate::start() {
    if (!history || !manager.isDeviceConnected() || manager.serialNumber().isEmpty())
        return false;
    const std::vector<TUnfinishedAttempt> found = history->unfinished(manager.serialNumber());
    if (found.empty())
        return false;
    // Relies on `unfinished` giving the newest attempt first.
    attempt = found.front();
    // Older ones are overtaken by the newest: only its settings are the ones from before.
    for (size_t i = 1; i < found.size(); ++i)
        history->finishLater(found[i].id, QString(), QString(), QString(), QString());
    versionNow = manager.firmwareVersion();
    TLogger::info(QStringLiteral("Unfinished update of %1 found (%2, %3): finishing it")
                      .arg(manager.serialNumber(), attempt.fileName, attempt.result));
    const std::optional<TKeptSettings> kept = TKeptSettings::fromText(attempt.keptSettings);
    // Settings of another serial number are never written back. Here `finished` is emitted before
    // `start` returns, so connect to it beforehand.
    if (!kept || kept->serialNumber != manager.serialNumber()) {
        end(true, QString());
        return true;
    }
    // The microphone answers already: the keeper takes the next summary as its return.
    keeper = std::make_unique<TSettingsKeeper>(manager, kept, timeoutMs);
    // Queued because `end` destroys the keeper, which must not happen while it is still emitting.
    connect(keeper.get(), &TSettingsKeeper::finished, this, &TUnfinishedUpdate::end, Qt::QueuedConnection);
    if (!manager.RequestSummaryNow())
        TLogger::info(QStringLiteral("Unfinished update: a summary is on its way already"));
    return true;
}

void TUnfinishedUpdate::end(bool settingsOk, const QString& settingsText) {
    if (done)
        return;
    done = true;
    // An empty version rules out both verdicts below, so the result stays empty. Must be asked
    // before the keeper is reset.
    if (keeper && keeper->calledForHelp())
        versionNow.clear();
    keeper.reset();
    QString result;
    QString message;
    const bool versionShown = !attempt.expectedVersion.isEmpty() && !versionNow.isEmpty() &&
                              THLVersionNumber(versionNow).equalTo(THLVersionNumber(attempt.expectedVersion));
    // Only an interrupted row gets a new verdict. With 2.1 expected, 2.1 now means succeeded; 2.0
    // means failed, but only if the transfer stage was reached, otherwise the result stays empty.
    if (attempt.result == TUpdateHistory::resultInterrupted) {
        if (versionShown) {
            result = TUpdateHistory::resultSucceeded;
            message = UpdateMessages::succeeded;
        } else if (attempt.stage == TUpdateHistory::stageTransferred && !attempt.expectedVersion.isEmpty() &&
                   !versionNow.isEmpty()) {
            result = TUpdateHistory::resultFailed;
            message = UpdateMessages::cameBackWith.arg(versionNow, attempt.expectedVersion);
        }
    }
    history->finishLater(attempt.id, result, message, versionNow, settingsText);
    summary = QStringLiteral("Earlier update with %1 finished now").arg(attempt.fileName);
    if (!result.isEmpty())
        summary += QStringLiteral(": ") + result;
    if (!settingsText.isEmpty())
        summary += QStringLiteral("; ") + settingsText;
    TLogger::info(summary);
    emit finished(settingsOk, summary);
}
