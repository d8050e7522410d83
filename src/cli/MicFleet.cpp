/*
 * Finds USB microphones, gives each a device manager of its own and reads or changes their
 * settings side by side. The monitor's notifications lead to addMicrophone, and each TMicrophone
 * turns its manager's callbacks into a state, an error text and counters. Nothing waits on a
 * callback directly: waitUntil runs events and polls those fields. Setting changes run as TJob
 * records, which drive moves on a step at a time: send a command, see its outcome, send the next,
 * then read a summary back. discover must run first, because applySettings compares the wanted
 * values with what each manager already holds.
 */
#include "MicFleet.h"

#include "Logger.h"
#include "Options.h"
#include "PortSource.h"
#include "SettingRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>

namespace {

// A port that another program is just letting go of gets this long before it counts as held.
constexpr int openRetryPeriodMs = 1000;

// The longest a reply may keep a microphone waiting: its time-out, renewed by every byte received, up
// to the device manager's cap.
int replyWaitMs(int timeoutMs) {
    return TDeviceManager::defaultReplyTimeoutCapFactor * timeoutMs;
}

// Gives the pair in switch order, so "A,B" and "B,A" are different texts just as they are
// different settings.
QString channelsText(int a, int b) {
    return SettingRules::channelLetter(a) + QLatin1Char(',') + SettingRules::channelLetter(b);
}

} // namespace

// ---- one microphone ----

TMicrophone::TMicrophone(TUSBSerialDeviceMonitor& monitor, std::shared_ptr<TPortSource> ports,
                         const TUSBSerialDeviceInfo& device, int timeoutMs)
    : port(device.portNumber()), devicePath(ports->devicePath(device.portNumber())),
      vendorId(device.vendorId().mid(4)), productId(device.productId().mid(4)),
      fManager(std::make_unique<TDeviceManager>(monitor, ports)) {
    // The port and the time-outs are set before a device is handed over, which addMicrophone does
    // later. The ids above lose their first four characters, so vendorId holds "23DC" and
    // productId "5081", the short form that kind() compares with.
    fManager->setServedPort(port);
    fManager->setResponseTimeout(timeoutMs);
    fManager->setCommandTimeout(timeoutMs);
    fManager->setOpenRetryPeriod(openRetryPeriodMs);
    fManager->addListener(this);
    fManager->addConnectionListener(this);
    fManager->addBrickedListener(this);
}

// The manager is a member and outlives this body, so the listeners are taken off while both sides
// still exist; otherwise it could call back into a half-destroyed object.
TMicrophone::~TMicrophone() {
    fManager->removeListener(this);
    fManager->removeConnectionListener(this);
    fManager->removeBrickedListener(this);
}

QString TMicrophone::kind() const {
    if (productId == QLatin1String("5081"))
        return QStringLiteral("teacher");
    if (productId == QLatin1String("5088"))
        return QStringLiteral("student");
    return QStringLiteral("unknown");
}

QString TMicrophone::stateName(TState state) {
    switch (state) {
    case TState::Pending:
        return QStringLiteral("pending");
    case TState::Ok:
        return QStringLiteral("ok");
    case TState::NeedsUpdate:
        return QStringLiteral("needs-update");
    case TState::NoReply:
        return QStringLiteral("no-reply");
    case TState::CannotOpen:
        return QStringLiteral("cannot-open");
    case TState::Gone:
        return QStringLiteral("unplugged");
    }
    return {};
}

// A summary proves that the microphone answers, so it overrides whatever state came before,
// NeedsUpdate included. The counter lets a waiter tell a new summary from an old one: it notes the
// count and waits for a higher one.
void TMicrophone::deviceSummaryReceived() {
    state = TState::Ok;
    error.clear();
    ++summaries;
}

// A new connection is Pending until a summary or an error arrives. A suspended manager keeps its
// last state, and NeedsUpdate stays, since Pending would make settled() wait again.
void TMicrophone::deviceConnected(bool) {
    if (!manager().isSuspended() && state != TState::NeedsUpdate)
        state = TState::Pending;
}

// Cause None means that the port did open but the microphone stayed silent, hence NoReply and the
// early return. The other causes fill in the error text and end in CannotOpen, even if the state
// was NeedsUpdate.
void TMicrophone::deviceConnectedWithError() {
    const TDeviceManager::TOpenFailure failure = manager().openFailure();
    switch (failure.cause) {
    case TDeviceManager::TOpenFailureCause::None:
        if (state != TState::NeedsUpdate)
            state = TState::NoReply;
        return;
    case TDeviceManager::TOpenFailureCause::NoAccess:
        error = QStringLiteral("no access to ") + failure.devicePath +
                QStringLiteral(" (is the udev rule installed and are you logged in at the computer?)");
        break;
    case TDeviceManager::TOpenFailureCause::Busy:
        if (failure.updating)
            error = QStringLiteral("in use (updating) by ") + failure.holders;
        else
            error = failure.holders.isEmpty() ? QStringLiteral("in use by another program")
                                              : QStringLiteral("in use by ") + failure.holders;
        break;
    case TDeviceManager::TOpenFailureCause::Other:
        error = failure.reason;
        break;
    }
    state = TState::CannotOpen;
}

// The count goes up during an update as well, so a restart can still be noticed there. The state
// does not become Gone then, because drive() fails a job as soon as it sees Gone.
void TMicrophone::deviceRemoved() {
    ++removals;
    if (!updating)
        state = TState::Gone;
}

void TMicrophone::brickedDeviceConnected(int) { state = TState::NeedsUpdate; }

// The tag can be ignored because drive() sends a microphone its next command only after this
// outcome. The summary count is noted here since another summary may arrive before the job is next
// polled.
void TMicrophone::asyncOperationCompleted(int, bool success) {
    asyncDone = true;
    asyncSuccess = success;
    summariesAtCompletion = summaries;
}

// ---- the fleet ----

TMicFleet::TMicFleet(int timeout) : timeoutMs(timeout), ports(activePortSource()), monitor(ports) {
    // The log types chosen in the window's Diagnostic Options (options.ini) apply to the command line too.
    [[maybe_unused]] const TOptions options;
    // One registration for each known identity, so usbDeviceAdded hears of microphones and not of
    // other serial devices. presentDevices() is what portExists() uses to see the rest.
    for (const auto& [vendorId, productId] : TDeviceManager::microphoneIdentities)
        monitor.addListener(QString::fromLatin1(vendorId), QString::fromLatin1(productId), this);
}

// Listening ends first, so that no new microphone is announced while the list is emptied. The
// managers were built on a reference to the monitor and therefore have to go before it.
TMicFleet::~TMicFleet() {
    monitor.removeListener(this);
    // The managers' Stop ends the monitor thread; the first does it, the others find it ended.
    mics.clear();
    // Needed on its own when no microphone was found, as there was then no manager to stop the
    // thread.
    monitor.terminateAndWait();
}

// ready() is tested before the clock, so it runs at least once, even with ms at 0, and a condition
// met at the last moment still counts. It is called again about every 5 ms and may do work of its
// own, as in runJobs. Events are handled in between, so callbacks can change the fleet during the
// wait.
bool TMicFleet::waitUntil(const std::function<bool()>& ready, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() >= ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Between this notification and the deferred call the microphone is in no list yet. pendingAdds
// covers that gap, so that discover() does not take the fleet for complete.
void TMicFleet::usbDeviceAdded(const TUSBSerialDeviceInfo& device) {
    // A manager registers with the monitor, which no listener may do inside a notification.
    ++pendingAdds;
    // The deferred call runs after this notification has returned, so it needs a device of its own
    // rather than the reference.
    auto copy = std::shared_ptr<TUSBSerialDeviceInfo>(device.clone());
    monitor.afterHandOver(this, [this, copy] {
        --pendingAdds;
        addMicrophone(*copy);
    });
}

// An onlyPort of -1 means no restriction. Ports stay unique in the list because a known one is
// turned away here, and byPort() relies on that.
void TMicFleet::addMicrophone(const TUSBSerialDeviceInfo& device) {
    if (onlyPort >= 0 && device.portNumber() != onlyPort)
        return;
    if (byPort(device.portNumber()))
        return; // back after a replug or an update: its manager serves it again by itself
    mics.push_back(std::make_unique<TMicrophone>(monitor, ports, device, timeoutMs));
    // Sorting moves the owning pointers, not the microphones, so a TMicrophone* held elsewhere
    // stays valid.
    std::sort(mics.begin(), mics.end(), [](const auto& a, const auto& b) { return a->port < b->port; });
    // Several served side by side write their lines into one log: each names its port.
    if (mics.size() > 1) {
        // All are labelled again, since the first one was added while it was alone and has no
        // label yet.
        for (const auto& mic : mics)
            mic->manager().setLogLabel(QStringLiteral("COM") + QString::number(mic->port));
    }
    // Looked up again because the sort may have moved the new entry away from the end. The manager
    // did not exist when the monitor announced the device, so the announcement is passed on by
    // hand.
    byPort(device.portNumber())->manager().usbDeviceAdded(device);
}

// Any state but Pending counts as an answer, failures included. An empty fleet is settled too, so
// discover() does not wait when nothing is plugged in.
bool TMicFleet::settled() const {
    return std::none_of(mics.begin(), mics.end(), [](const auto& mic) {
        return mic->state == TMicrophone::TState::Pending;
    });
}

void TMicFleet::discover() {
    monitor.Start();
    // The first pass reports what is plugged in; then each microphone is opened and asked. A port
    // source that cannot be reached ends the wait at once.
    waitUntil(
        [this] {
            // A finished pass alone is not enough: its additions may still be queued, and
            // settled() would then be true for a list that is still empty.
            return (monitor.completedPasses() >= 1 && pendingAdds == 0) || !monitor.sourceFailure().isEmpty();
        },
        10000);
    // The bound adds up the longest reply, the retry period for a held port and 2 seconds of
    // margin. Its result is not used: a microphone that is still silent simply stays Pending.
    waitUntil([this] { return settled(); }, replyWaitMs(timeoutMs) + openRetryPeriodMs + 2000);
}

// Compares by address, so the pointers must come from this fleet. An empty list suspends them all.
void TMicFleet::letGoOfAllBut(const std::vector<TMicrophone*>& kept) {
    for (const auto& mic : mics) {
        if (std::find(kept.begin(), kept.end(), mic.get()) == kept.end())
            mic->manager().Suspend(); // closes the port; the monitor they share goes on for the others
    }
}

TMicrophone* TMicFleet::byPort(int port) const {
    for (const auto& mic : mics) {
        if (mic->port == port)
            return mic.get();
    }
    return nullptr;
}

// The state is tested first because a serial number is only compared for a microphone that has
// answered. With two microphones of one number the caller gets both and has to choose.
std::vector<TMicrophone*> TMicFleet::bySerial(const QString& serial) const {
    std::vector<TMicrophone*> found;
    for (const auto& mic : mics) {
        if (mic->state == TMicrophone::TState::Ok && mic->manager().serialNumber() == serial)
            found.push_back(mic.get());
    }
    std::sort(found.begin(), found.end(),
              [](const TMicrophone* a, const TMicrophone* b) { return a->port < b->port; });
    return found;
}

// Asks the monitor and not the list of microphones, so a port left out by servePortOnly() is found
// as well.
bool TMicFleet::portExists(int port) const {
    for (const auto& device : monitor.presentDevices()) {
        if (device->portNumber() == port)
            return true;
    }
    return false;
}

// Looks at USB itself rather than at the state, which does not follow removals during an update.
// The ids are compared in full here, without the cut made in TMicrophone's constructor.
bool TMicFleet::isPresent(int port) const {
    for (const auto& device : monitor.presentDevices()) {
        if (device->portNumber() != port)
            continue;
        for (const auto& [vendorId, productId] : TDeviceManager::microphoneIdentities) {
            if (device->vendorId() == QLatin1String(vendorId) && device->productId() == QLatin1String(productId))
                return true;
        }
    }
    return false;
}

// Meant for a microphone in state Ok: in any other state the wait ends at once. Leaving Ok also
// ends it early, so the count is compared again afterwards to tell a new summary from a failure.
bool TMicFleet::refresh(TMicrophone& mic) {
    const int before = mic.summaries;
    if (!mic.manager().RequestSummaryNow())
        return false;
    return waitUntil([&] { return mic.summaries > before || mic.state != TMicrophone::TState::Ok; },
                     replyWaitMs(timeoutMs) + 500) &&
           mic.summaries > before;
}

namespace {

// One microphone's work: setting commands one after the other, then a summary read back.
struct TJob {
    TMicrophone* mic;
    TPlanSettings wanted;
    // Each step is the label used in messages and a function that sends the command, returning
    // false when it could not be sent.
    std::vector<std::pair<QString, std::function<bool()>>> steps;
    // Index of the step to send next. It moves on at sending, so the command under way is
    // steps[next - 1].
    size_t next = 0;
    size_t answered = 0; // steps whose command the microphone confirmed
    bool inFlight = false;
    bool readingBack = false;
    int summariesBefore = 0;
    bool done = false;
    // Restarted with each command and again for the read-back, so each of these waits has its own
    // limit.
    QElapsedTimer clock;
    TMicResult result;
    // The manager asks for a summary itself once the last step is answered (a restore does).
    bool summaryFollows = false;

    // Also sets done, after which drive() leaves the job alone and the first reason is kept.
    void fail(const QString& why) {
        result.failed = true;
        result.failure = why;
        done = true;
    }
};

// The wanted values that the summary read back does not show.
QStringList mismatches(const TDeviceManager& m, const TPlanSettings& wanted) {
    // Values that were not asked for are skipped, so the empty settings of a restore match any
    // summary. channel2 is read on the strength of channel1, as the plan parser sets both
    // together.
    QStringList wrong;
    if (wanted.name && m.name() != *wanted.name)
        wrong << QStringLiteral("name is \"%1\", not \"%2\"").arg(m.name(), *wanted.name);
    if (wanted.channel1 && (m.channel1() != *wanted.channel1 || m.channel2() != *wanted.channel2))
        wrong << QStringLiteral("channels are %1, not %2")
                     .arg(channelsText(m.channel1(), m.channel2()), channelsText(*wanted.channel1, *wanted.channel2));
    if (wanted.talkRange && m.talkRange() != *wanted.talkRange)
        wrong << QStringLiteral("TalkRange is %1, not %2").arg(m.talkRange()).arg(*wanted.talkRange);
    return wrong;
}

// Does what can be done now and returns, so that many jobs can take turns. With two steps, the
// first call sends step 0; once that is confirmed, the same call goes on to send step 1. When that
// is confirmed too, the summary is requested, and a later call compares it.
void drive(TJob& job, int timeoutMs, const std::function<bool()>& stop) {
    if (job.done)
        return;
    TMicrophone& mic = *job.mic;
    if (mic.state == TMicrophone::TState::Gone)
        return job.fail(QStringLiteral("unplugged"));
    if (job.inFlight) {
        // This clock is a second limit beside the manager's own time-out, with 500 ms on top so
        // that the manager normally reports first.
        if (!mic.asyncDone) {
            if (job.clock.elapsed() > replyWaitMs(timeoutMs) + 500)
                job.fail(QStringLiteral("no reply to the ") + job.steps[job.next - 1].first + QStringLiteral(" command"));
            return;
        }
        job.inFlight = false;
        if (!mic.asyncSuccess && mic.manager().lastCommandTimedOut())
            return job.fail(QStringLiteral("no reply to the ") + job.steps[job.next - 1].first +
                            QStringLiteral(" command"));
        if (!mic.asyncSuccess)
            return job.fail(QStringLiteral("the ") + job.steps[job.next - 1].first +
                            QStringLiteral(" could not be saved to the microphone"));
        // next already points past the confirmed step: after the first confirmation both are 1.
        job.answered = job.next;
    }
    if (job.readingBack) {
        // Only a count above the noted one proves that the values were read after the commands.
        if (mic.summaries > job.summariesBefore) {
            const QStringList wrong = mismatches(mic.manager(), job.wanted);
            if (!wrong.isEmpty())
                return job.fail(QStringLiteral("read back: ") + wrong.join(QStringLiteral("; ")));
            job.done = true;
        } else if (mic.state == TMicrophone::TState::NoReply ||
                   job.clock.elapsed() > replyWaitMs(timeoutMs) + 500) {
            job.fail(QStringLiteral("no summary to read the settings back"));
        }
        return;
    }
    // Reached only with no command under way, so a stop never cuts off a reply. Once the last step
    // has been sent, stop is no longer asked and the read-back goes on. With name, channels and
    // TalkRange wanted and one answered, the first list holds the name and the second the other
    // two.
    if (job.next < job.steps.size() && stop && stop()) {
        // Steps and result.changed were made side by side, one entry each.
        const QStringList changed = job.result.changed.mid(0, qsizetype(job.answered));
        const QStringList left = job.result.changed.mid(qsizetype(job.answered));
        job.fail(QStringLiteral("stopped: ") +
                 (changed.isEmpty() ? QStringLiteral("nothing was changed")
                                    : QStringLiteral("changed ") + changed.join(QStringLiteral(", "))) +
                 QStringLiteral("; not changed: ") + left.join(QStringLiteral(", ")));
        return;
    }
    if (job.next < job.steps.size()) {
        // Cleared before the command starts: the previous step's outcome must not pass for this
        // one's, and an outcome that came during start() would be wiped out if this were done
        // later.
        mic.asyncDone = false;
        const auto& [label, start] = job.steps[job.next++];
        if (!start())
            return job.fail(QStringLiteral("the ") + label + QStringLiteral(" command could not be sent"));
        job.inFlight = true;
        job.clock.restart();
        return;
    }
    // The summary may already have arrived by the time of this poll. Counting from the completion
    // still sees it, whereas counting from now would wait for one more.
    if (job.summaryFollows) {
        // Its request went out before the outcome came: asking again would leave a second reply on its
        // way when the command ends, for the next program that opens the port to find.
        job.summariesBefore = mic.summariesAtCompletion;
    } else {
        // Noted before the request, so that a quick reply still counts as new.
        job.summariesBefore = mic.summaries;
        if (!mic.manager().RequestSummaryNow())
            return job.fail(QStringLiteral("no summary to read the settings back"));
    }
    job.readingBack = true;
    job.clock.restart();
}

// Each poll drives all the jobs once, so the microphones work in parallel and a slow one does not
// hold up the others. With two jobs the outer limit is (2 + 4) * 4 = 24 times the reply wait plus
// a second.
void runJobs(std::vector<TJob>& jobs, int timeoutMs, const std::function<bool()>& stop) {
    const auto allDone = [&] {
        for (TJob& job : jobs)
            drive(job, timeoutMs, stop);
        return std::all_of(jobs.begin(), jobs.end(), [](const TJob& job) { return job.done; });
    };
    // Each job ends by itself within its steps' time-outs; this bound only guards against a fault.
    TMicFleet::waitUntil(allDone, int(jobs.size() + 4) * (replyWaitMs(timeoutMs) + 1000) * 4);
    // Gives each job left over a definite failure, so no result looks like a success without
    // having been read back.
    for (TJob& job : jobs) {
        if (!job.done)
            job.fail(QStringLiteral("no answer in time"));
    }
}

} // namespace

// Compares with the values the manager holds from its last summary, so the microphones should have
// answered before. Results come back in the order of work, one for each entry.
std::vector<TMicResult> TMicFleet::applySettings(
    const std::vector<std::pair<TMicrophone*, TPlanSettings>>& work, bool dryRun) {
    std::vector<TJob> jobs;
    for (const auto& [mic, wanted] : work) {
        // The values follow the order of TJob's fields, so a field added in the middle shifts
        // them. summaryFollows is left out and keeps its default of false.
        TJob job{mic, wanted, {}, 0, 0, false, false, 0, false, {}, {}};
        job.result.mic = mic;
        TDeviceManager& m = mic->manager();
        if (wanted.name) {
            const QString text = QStringLiteral("name \"%1\"").arg(*wanted.name);
            if (m.name() == *wanted.name) {
                job.result.unchanged << text;
            } else {
                job.result.changed << text;
                const QString name = *wanted.name;
                // The microphone is passed as the listener, which brings the outcome to
                // asyncOperationCompleted and so to drive().
                job.steps.emplace_back(QStringLiteral("name"), [mic, name] {
                    return mic->manager().SetDeviceNameAsync(name, mic);
                });
            }
        }
        if (wanted.channel1) {
            const int a = *wanted.channel1;
            const int b = *wanted.channel2;
            const QString text = QStringLiteral("channels ") + channelsText(a, b);
            // Both positions are sent when either differs, or when the same two channels are
            // swapped.
            if (m.channel1() == a && m.channel2() == b) {
                job.result.unchanged << text;
            } else {
                job.result.changed << text;
                job.steps.emplace_back(QStringLiteral("channels"), [mic, a, b] {
                    return mic->manager().SetChannelsAsync(a, b, mic);
                });
            }
        }
        if (wanted.talkRange) {
            const int level = *wanted.talkRange;
            const QString text = QStringLiteral("TalkRange %1").arg(level);
            if (m.talkRange() == level) {
                job.result.unchanged << text;
            } else {
                job.result.changed << text;
                job.steps.emplace_back(QStringLiteral("TalkRange"), [mic, level] {
                    return mic->manager().SetTalkRangeAsync(level, mic);
                });
            }
        }
        // A job that is done from the start is never driven: a dry run reports as changed what
        // would be sent, and a microphone that is already right gets no command and no read-back.
        if (dryRun || job.steps.empty())
            job.done = true;
        jobs.push_back(std::move(job));
    }
    runJobs(jobs, timeoutMs, stopRequested);
    std::vector<TMicResult> results;
    for (TJob& job : jobs)
        results.push_back(job.result);
    return results;
}

// Uses the same jobs with a single step and no wanted values, so a fresh summary after the command
// is enough for success.
std::vector<TMicResult> TMicFleet::restoreDefaults(const std::vector<TMicrophone*>& targets) {
    std::vector<TJob> jobs;
    for (TMicrophone* mic : targets) {
        TJob job{mic, {}, {}, 0, 0, false, false, 0, false, {}, {}};
        job.result.mic = mic;
        job.steps.emplace_back(QStringLiteral("restore defaults"),
                               [mic] { return mic->manager().RestoreDefaultsAsync(mic); });
        job.summaryFollows = true;
        jobs.push_back(std::move(job));
    }
    runJobs(jobs, timeoutMs, stopRequested);
    std::vector<TMicResult> results;
    for (TJob& job : jobs) {
        if (!job.result.failed) {
            // The read-back has succeeded by now, so these are the values the microphone reported
            // after the restore and not a built-in list.
            const TDeviceManager& m = job.mic->manager();
            job.result.changed << QStringLiteral("factory settings: name \"%1\", channels %2, TalkRange %3")
                                      .arg(m.name(), channelsText(m.channel1(), m.channel2()))
                                      .arg(m.talkRange());
        }
        results.push_back(job.result);
    }
    return results;
}
