/*
 * Runs six independent checks on the microphone's port, the computer and the firmware file, and
 * returns one item for each. check first sets the language for the current thread, then calls the
 * helpers, which word their texts through tr and build their result with item. A failure does not
 * stop the later checks, so the user sees all the problems at once. allPassed turns the list into
 * a yes or no, and describe turns it into text.
 */
#include "UpdateReadiness.h"

#include "FirmwareFiles.h"
#include "PortHolders.h"
#include "PortLock.h"
#include "SystemChecks.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace UpdateReadiness {

namespace {

using TOutcome = TReadinessItem::TOutcome;

// The window shows the checklist in the user's language; the log and the command line keep English.
thread_local bool localizing = false;
// Reads the thread's localizing flag, so the checks need no language argument; outside check and
// firmwareFileTitle the flag is off and the text stays English.
QString tr(const char* text) {
    return localizing ? QCoreApplication::translate("UpdateReadiness", text) : QString::fromUtf8(text);
}

// Callers may pass a fix whatever the outcome; it is kept only for Failed, and describe leaves the
// fix part out when it is empty.
TReadinessItem item(const QString& title, TOutcome outcome, const QString& detail, const QString& fix = {}) {
    return {title, outcome, detail, outcome == TOutcome::Failed ? fix : QString()};
}

TReadinessItem deviceAccess(const TReadinessInput& in) {
    const QString title = tr("Access to the device");
#ifdef Q_OS_UNIX
    // access tests the rights of the real user without opening the device; both reading and
    // writing must be allowed.
    if (::access(QFile::encodeName(in.devicePath).constData(), R_OK | W_OK) == 0)
        return item(title, TOutcome::Passed, tr("%1 can be read and written").arg(in.devicePath));
    return item(
        title, TOutcome::Failed, tr("%1 cannot be read and written by this user").arg(in.devicePath),
        tr("install the package's device rule (70-padmist.rules), log in at the computer itself, then "
           "unplug and plug in the microphone"));
#else
    return item(title, TOutcome::Passed, in.devicePath);
#endif
}

TReadinessItem portHolders(const TReadinessInput& in) {
    const QString title = tr("Port free");
    std::vector<TPortHolder> holders = findPortHolders(in.devicePath);
    const qint64 lockHolder = TPortLock::holderOf(in.devicePath);
    // The lock's holder joins the processes found. Zero and our own process id are passed over, a
    // holder already listed is not added twice, and a negative value is shown as a program without
    // a name.
    if (lockHolder != 0 && lockHolder != QCoreApplication::applicationPid()) {
        const bool listed = std::any_of(holders.begin(), holders.end(),
                                        [&](const TPortHolder& h) { return h.processId == lockHolder; });
        if (!listed)
            holders.push_back({lockHolder, lockHolder > 0 ? QStringLiteral("padmist") : tr("a program")});
    }
    if (holders.empty())
        return item(title, TOutcome::Passed, tr("no other program has the port open"));
    return item(title, TOutcome::Failed, tr("in use by %1").arg(describePortHolders(holders)),
                tr("close that program (or end that process), then try again"));
}

TReadinessItem modemManager(const TReadinessInput& in) {
    const QString title = tr("ModemManager");
    if (!isProcessRunning(QStringLiteral("ModemManager")))
        return item(title, TOutcome::Passed, tr("not running"));
    // ModemManager honours a rule that tells it to process the port over the ignore flag of ours.
    const auto flag = [&in](const char* key) {
        // A property without a value counts as not set.
        return udevNodeProperty(in.devicePath, key).value_or(QString()) == QLatin1String("1");
    };
    // The ignore flag is enough on its own, but with both flags at 1 the check goes on as if
    // neither were set.
    if (flag("ID_MM_DEVICE_IGNORE") && !flag("ID_MM_DEVICE_PROCESS"))
        return item(title, TOutcome::Passed, tr("running, ignores this microphone"));
    if (in.simulated)
        return item(title, TOutcome::Skipped, tr("running; a simulated microphone is not probed"));
    return item(title, TOutcome::Failed, tr("running, and it may probe the microphone during the update"),
                tr("install the package's device rule (70-padmist.rules, which tells ModemManager to ignore "
                   "the microphone) and replug the microphone, or stop ModemManager: "
                   "sudo systemctl stop ModemManager"));
}

TReadinessItem battery(const TReadinessInput& in) {
    const QString title = tr("Battery");
    if (in.callsForHelp)
        return item(title, TOutcome::Skipped, tr("a microphone that needs an update cannot tell"));
    if (in.battery < 0)
        return item(title, TOutcome::Skipped, tr("not reported"));
    // The limit itself passes: 10 is enough, while 9 fails with "9 %, less than 10 %".
    if (in.battery >= minimumBattery)
        return item(title, TOutcome::Passed, tr("%1 %").arg(in.battery));
    return item(
        title, TOutcome::Failed, tr("%1 %, less than %2 %").arg(in.battery).arg(minimumBattery),
        tr("leave the microphone connected to charge until it shows at least %1 %").arg(minimumBattery));
}

TReadinessItem freeSpace(const TReadinessInput& in) {
    const QString title = tr("Free space");
    // A missing file has size 0 and so needs no space here; firmwareFile reports that problem.
    const qint64 size = QFileInfo(in.firmwareFile).size();
    const QStorageInfo storage(in.dataFolder);
    if (!storage.isValid())
        return item(title, TOutcome::Skipped, tr("the data folder's disk cannot be asked"));
    const qint64 available = storage.bytesAvailable();
    const auto mib = [](qint64 bytes) -> QString {
        return tr("%1 MiB").arg(QString::number(double(bytes) / (1 << 20), 'f', 1));
    };
    // Room for twice the file is wanted: a 3 MiB file with 4 MiB free fails, with 6.0 MiB needed
    // and 2.0 MiB to free.
    if (available >= 2 * size)
        return item(title, TOutcome::Passed, tr("%1 free").arg(mib(available)));
    return item(title, TOutcome::Failed,
                tr("%1 free in %2, %3 needed").arg(mib(available), in.dataFolder, mib(2 * size)),
                tr("free at least %1 on that disk").arg(mib(2 * size - available)));
}

TReadinessItem firmwareFile(const TReadinessInput& in) {
    const QString title = tr("Firmware file");
    const QString name = QFileInfo(in.firmwareFile).fileName();
    if (!QFileInfo(in.firmwareFile).isFile())
        return item(title, TOutcome::Failed, tr("%1 does not exist").arg(name),
                    tr("choose a Harlune firmware file (*.uld)"));
    if (!isFlashableFile(in.firmwareFile))
        return item(title, TOutcome::Failed,
                    tr("%1 is not a valid Harlune microphone firmware file").arg(name),
                    tr("choose a Harlune firmware file (*.uld) as the update service or Harlune gave it"));
    // A sample file that passed the gate is still refused for a real microphone; a simulated one
    // takes it.
    if (isSampleFirmwareFile(in.firmwareFile) && !in.simulated)
        return item(
            title, TOutcome::Failed, tr("%1 is a sample file for demonstrations").arg(name),
            tr("install the package built with Harlune's firmware files, or choose a real firmware file"));
    return item(title, TOutcome::Passed, name);
}

} // namespace

std::vector<TReadinessItem> check(const TReadinessInput& input) {
    localizing = input.localized;
    // Puts the thread back to English on every way out, exceptions included, so a later call does
    // not inherit this language.
    const auto reset = qScopeGuard([] { localizing = false; });
    // A braced list is evaluated from left to right, which fixes the order of the checks as well
    // as of the items.
    return {deviceAccess(input), portHolders(input), modemManager(input),
            battery(input),      freeSpace(input),   firmwareFile(input)};
}

bool allPassed(const std::vector<TReadinessItem>& items) {
    // A skipped check counts as passed: a list of Passed and Skipped items gives true, and so does
    // an empty one.
    return std::none_of(items.begin(), items.end(),
                        [](const TReadinessItem& i) { return i.outcome == TOutcome::Failed; });
}

QString firmwareFileTitle(bool localized) {
    localizing = localized;
    const auto reset = qScopeGuard([] { localizing = false; });
    // The same source text as in firmwareFile, so the title matches that item's when both use the
    // same language.
    return tr("Firmware file");
}

QString describe(const std::vector<TReadinessItem>& items) {
    QStringList lines;
    for (const TReadinessItem& i : items) {
        // The marks and the word Fix are not translated, even when the items are.
        const QString mark = i.outcome == TOutcome::Passed   ? QStringLiteral("[ok]")
                             : i.outcome == TOutcome::Failed ? QStringLiteral("[FAILED]")
                                                             : QStringLiteral("[skipped]");
        QString line = mark + QLatin1Char(' ') + i.title + QStringLiteral(": ") + i.detail;
        if (!i.fix.isEmpty())
            line += QStringLiteral(". Fix: ") + i.fix;
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace UpdateReadiness
