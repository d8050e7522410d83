/*
 * Decides what the background update check tells the desktop user and carries it out. The work has
 * two phases that share a static list and the offered version: collect copies what it needs out of
 * the fleet, and deliver later shows one notification per entry without touching the fleet. While
 * notices with buttons are open, deliver runs a local event loop with the log closed, and it
 * reopens the log before returning.
 */
#include "CheckUpdateNotices.h"

#include "CliText.h"
#include "DesktopNotifier.h"
#include "Logger.h"
#include "MicFleet.h"
#include "NetworkCost.h"
#include "ProgramWindow.h"
#include "UpdateNotices.h"
#include "UpdatePlanner.h"
#include "Utils.h"

#include <QEventLoop>
#include <QSet>
#include <QTimer>

namespace CheckUpdateNotices {

namespace {

// Holds copies of the texts, so an entry stays usable after the microphones have been let go.
struct TNoted {
    QString label; // "COM3 SN123"
    QString name;
    QString installed;
};
std::vector<TNoted>& noted() {
    static std::vector<TNoted> list;
    return list;
}
// Set by collect only when there is a local file. Without one the list is left empty, and deliver
// returns before reading this.
QString offered;
// The data folder's place under the user's data home, as the command opened its log there.
const QString logSubPath = QStringLiteral("Harlune\\Padmist");

} // namespace

TSettings& settings() {
    static TSettings values;
    return values;
}

QString meteredReason() {
    const NetworkCost::TAnswer answer = NetworkCost::ask();
    if (!answer.problem.isEmpty())
        TLogger::info(QStringLiteral("Network cost unknown: ") + answer.problem);
    // A failed query is only logged; the answer's own verdict still decides.
    if (!answer.isMetered())
        return {};
    return answer.metered == NetworkCost::TMetered::Yes
               ? QStringLiteral("the connection is metered")
               : QStringLiteral("the connection is probably metered");
}

bool windowIsOpen() {
    return ProgramWindow::isRunning();
}

void collect(const TMicFleet& fleet, const QString& localFile, const THLVersionNumber& localVersion) {
    // Cleared before the early return, so a run without a local file cannot leave an earlier run's
    // notices behind.
    noted().clear();
    if (localFile.isEmpty())
        return;
    offered = localVersion.toShortString();
    for (const auto& mic : fleet.microphones()) {
        // Microphones in any other state are passed over, so they get no notice.
        if (mic->state != TMicrophone::TState::Ok)
            continue;
        const TDeviceManager& manager = mic->manager();
        if (!UpdatePlanner::updateAvailable(false, true, manager.currentFirmwareVersion(), localFile,
                                            localVersion))
            continue;
        const QString serial = manager.serialNumber();
        // Port 3 with serial SN123 gives "COM3 SN123"; without a serial the label is just "COM3".
        // Control characters in the serial are escaped because deliver prints the label.
        noted().push_back({QStringLiteral("COM") + QString::number(mic->port) +
                               (serial.isEmpty() ? QString() : QLatin1Char(' ') + escapedControls(serial)),
                           manager.name(), manager.firmwareVersion()});
    }
}

void deliver(QTextStream& out) {
    if (noted().empty())
        return;
    UpdateNotices::installTranslation();
    TDesktopNotifier notifier;
    const bool actions = notifier.canShowActions();
    // Ids of the notices still waiting for an answer; the loop ends when this becomes empty.
    QSet<uint> open;
    for (const TNoted& mic : noted()) {
        const uint id =
            notifier.notify(UpdateNotices::updateAvailable(mic.name, mic.installed, offered, actions));
        // An id of 0 means the notice was not shown. The failure is reported for this microphone
        // and the others are still tried.
        if (id == 0) {
            out << mic.label << ": desktop notification not shown: " << notifier.lastError() << '\n';
            continue;
        }
        out << mic.label << ": desktop notification shown\n";
        // Without action buttons there is no answer to wait for, so the set stays empty and
        // deliver returns right after the flush, with the log never closed.
        if (actions)
            open.insert(id);
    }
    out.flush();
    if (open.isEmpty())
        return;
    // The log is one program's at a time: a window opened while the notices wait keeps its own.
    TLogger::close();
    QStringList happened;
    QEventLoop loop;
    QObject::connect(&notifier, &TDesktopNotifier::closed, &loop, [&](uint id) {
        open.remove(id);
        if (open.isEmpty())
            loop.quit();
    });
    QObject::connect(
        &notifier, &TDesktopNotifier::actionInvoked, &loop,
        [&](uint id, const QString& action, const QString& token) {
            // Clicking the notice itself (the default action) counts the same as its Update Now
            // button.
            if (action != UpdateNotices::updateNowAction && action != UpdateNotices::defaultAction)
                return;
            QString error;
            if (ProgramWindow::open({QLatin1Char('-') + UpdateNotices::updateNowSwitch}, token, error)) {
                out << "Update Now chosen: the window was asked to open the update\n";
                TLogger::info(QStringLiteral("Update Now chosen in a desktop notification"));
            } else {
                out << "Update Now chosen, but " << error << '\n';
            }
            out.flush();
            // One window serves one microphone at a time: the other notices stay.
            notifier.close(id);
            // Removing an id twice does no harm, so it does not matter whether the closed signal
            // also arrives for this notice.
            open.remove(id);
            if (open.isEmpty())
                loop.quit();
        });
    // Ends the wait even if nobody answers. The loop is the timer's context object, so a timer
    // still pending when deliver returns cannot fire into a destroyed loop.
    QTimer::singleShot(settings().answerWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Takes back what is left after the timeout, since nobody would be listening for a click any
    // more.
    for (const uint id : std::as_const(open))
        notifier.close(id);
    TLogger::open(logSubPath);
    for (const QString& line : std::as_const(happened))
        TLogger::info(line);
}

} // namespace CheckUpdateNotices
