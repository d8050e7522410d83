/*
 * Plays the device end of a serial port: bytes from the program arrive in onData(), pass an
 * optional pace limit and become command lines or, in loader mode, SLIP packets for a TFTP client.
 * Answers are queued in outbox, and pump() writes them when their time, the pace and the line
 * allow. currentMode decides how input is read, and loaderPhase tracks the key set and the image
 * during a firmware load. plug() is refused until start() has set up the state; unplug() and a
 * closing port both empty the queues.
 */
#include "SimulatedMicrophone.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace {

// Characters beyond this length are dropped, but the shortened line is still handled when its line
// end comes.
constexpr qsizetype maxLineLength = 1024;
// Size of the random block pump() queues each time the outbox runs empty during a flood. Replies
// queued meanwhile go out after the current block.
constexpr qsizetype floodBlock = 1024;
constexpr qint64 burstNs = 10'000'000; // pacing lets at most 10 ms worth of bytes out at once

QByteArray randomBytes(qsizetype n) {
    QByteArray out(n, Qt::Uninitialized);
    auto* rng = QRandomGenerator::global();
    for (qsizetype i = 0; i < n; ++i)
        out[i] = static_cast<char>(rng->bounded(256));
    return out;
}

// Quotes a field as CSV does, and only when it holds a comma or a quote: Room "A" becomes "Room
// ""A""", while Classroom stays as it is.
QString quoteField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Spaces around the number are accepted, so "channel1= 3" works; "3x" or an empty text gives
// nullopt, and the command is then neither stored nor answered.
std::optional<int> toInt(const QByteArray& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Bytes allowed out now by a pacing clock; advances the clock past them when consumed.
qsizetype paceAllowance(double& clockNs, qint64 now, int rate) {
    // No limit. Callers take the minimum of this and the bytes they have, so the huge value does
    // not reach a write.
    if (rate <= 0)
        return std::numeric_limits<qsizetype>::max();
    // Unused time is saved up for 10 ms at most, or for one byte's time if that is longer. At 1000
    // bytes per second an idle line may send 10 bytes at once. At 50 a byte takes 20 ms; a 10 ms
    // cap would round down to 0 bytes for good.
    const double earliest = static_cast<double>(now) - std::max<double>(burstNs, 1e9 / rate);
    if (clockNs < earliest)
        clockNs = earliest;
    // Rounded down to whole bytes. The fraction is not lost, because paceConsume() moves the clock
    // on by the bytes really used.
    return static_cast<qsizetype>(std::floor((static_cast<double>(now) - clockNs) * rate / 1e9));
}

void paceConsume(double& clockNs, qsizetype n, int rate) {
    if (rate > 0)
        clockNs += static_cast<double>(n) * 1e9 / rate;
}

// Time until one whole byte is due, rounded up: at 300 bytes per second with the clock at now,
// 3.33 ms becomes 4. It divides by rate, which is positive here because an unlimited line gets a
// positive allowance and has no need to wait. The minimum of 1 keeps the timer from spinning.
int paceWaitMs(double clockNs, qint64 now, int rate) {
    const double next = clockNs + 1e9 / rate - static_cast<double>(now);
    return std::max(1, static_cast<int>(std::ceil(next / 1e6)));
}

// The prefix is compared without regard to case: 23DC becomes VID_23DC, and vid_23DC stays
// unchanged.
QString withPrefix(const QString& value, const QString& prefix) {
    return value.startsWith(prefix, Qt::CaseInsensitive) ? value : prefix + value;
}

} // namespace

SimulatedMicrophone::SimulatedMicrophone(Config cfg, QObject* parent)
    : QObject(parent), config(std::move(cfg)), bus(config.busFolder), gadget(config.gadgetFolder, config.udcName) {
    clock.start();
    pty.setPeerPollInterval(config.peerPollMs);
    connect(&pty, &PseudoTerminal::dataReceived, this, &SimulatedMicrophone::onData);
    connect(&pty, &PseudoTerminal::peerConnected, this, &SimulatedMicrophone::onPeerConnected);
    connect(&pty, &PseudoTerminal::peerDisconnected, this, &SimulatedMicrophone::onPeerDisconnected);
    connect(&pty, &PseudoTerminal::readyWrite, this, [this] {
        // Cleared before pump(), which returns at once while it is set.
        writeBlocked = false;
        pump();
    });
    pumpTimer.setSingleShot(true);
    connect(&pumpTimer, &QTimer::timeout, this, &SimulatedMicrophone::pump);
    inboxTimer.setSingleShot(true);
    connect(&inboxTimer, &QTimer::timeout, this, &SimulatedMicrophone::drainInbox);
    replugTimer.setSingleShot(true);
    connect(&replugTimer, &QTimer::timeout, this, [this] {
        // A loader waiting for a manual plug also comes back through a timed replug. plugLoader()
        // clears what is left of an earlier transfer, which plug() does not.
        if (loaderPendingManualPlug || currentMode == Mode::Loader)
            plugLoader();
        else
            plug();
    });
    callForHelpTimer.setSingleShot(true);
    connect(&callForHelpTimer, &QTimer::timeout, this, [this] {
        // handleLine() has already sent the first call, so callForHelpRepeats = 3 gives four in
        // all: one at once and three from here. The next timeout finds the count at 0 and does not
        // restart the timer.
        if (currentMode == Mode::NeedsUpdate && pty.peerPresent() && callForHelpLeft-- > 0) {
            sendCallForHelp();
            callForHelpTimer.start(config.callForHelpRepeatMs);
        }
    });
    tftp.setSettings(config.tftp);
    // Transfer packets skip the reply faults (delay, chunks, noise), but pump() still paces them
    // like all other output.
    connect(&tftp, &TftpReadClient::sendPacket, this,
            [this](const QByteArray& packet) { queueOutput(Slip::encode(packet), false); });
    connect(&tftp, &TftpReadClient::finished, this, &SimulatedMicrophone::onTftpFinished);
    connect(&tftp, &TftpReadClient::progress, this, &SimulatedMicrophone::onTftpProgress);
}

SimulatedMicrophone::~SimulatedMicrophone() {
    // Signals to listeners that are being destroyed themselves would be of no use.
    blockSignals(true);
    // If a program still has the port open during a transfer, closing it here ends in
    // loaderFailed(), so the state file then says that the microphone needs an update.
    unplug();
}

bool SimulatedMicrophone::start(QString* error) {
    if (config.busFolder.isEmpty() && !servesTty()) {
        if (error)
            *error = QStringLiteral("no bus folder given");
        return false;
    }
    if (servesTty() && config.gadgetFolder.isEmpty()) {
        if (error)
            *error = QStringLiteral("a tty is served only with the gadget that plugs it in");
        return false;
    }
    // Values are layered, later ones winning: the initial values, the factory defaults, the state
    // file, then whatever the configuration sets explicitly.
    MicValues v = config.initial;
    v.name = config.defaults.name;
    v.channel1 = config.defaults.channel1;
    v.channel2 = config.defaults.channel2;
    v.talkRange = config.defaults.talkRange;
    // Needed before the state file is read, because the default file name contains the serial
    // number.
    if (config.serialNumber)
        v.serialNumber = *config.serialNumber;
    statePath = config.stateFile;
    if (statePath.isEmpty())
        statePath = QDir(servesTty() ? QDir::tempPath() : config.busFolder).filePath(QStringLiteral(".micsim-") + v.serialNumber + QStringLiteral(".state"));
    if (MicState::load(statePath, v))
        log(QStringLiteral("state read from %1").arg(statePath));
    if (config.name)
        v.name = *config.name;
    // Set a second time, as the state file may have brought in another serial number.
    if (config.serialNumber)
        v.serialNumber = *config.serialNumber;
    if (config.firmwareVersion)
        v.firmwareVersion = *config.firmwareVersion;
    if (config.channel1)
        v.channel1 = *config.channel1;
    if (config.channel2)
        v.channel2 = *config.channel2;
    if (config.talkRange)
        v.talkRange = *config.talkRange;
    if (config.battery)
        v.battery = *config.battery;
    if (config.needsUpdate)
        v.needsUpdate = *config.needsUpdate;
    if (config.vendorId)
        v.vendorId = *config.vendorId;
    if (config.productId)
        v.productId = *config.productId;
    v.vendorId = withPrefix(v.vendorId, QStringLiteral("VID_"));
    v.productId = withPrefix(v.productId, QStringLiteral("PID_"));
    state = v;
    currentMode = state.needsUpdate ? Mode::NeedsUpdate : Mode::Normal;
    // Starting in the loader overrides the mode only; state.needsUpdate keeps its value until a
    // load ends.
    if (!config.startInLoaderFor.isEmpty()) {
        loaderFile = QFileInfo(config.startInLoaderFor).fileName();
        currentMode = Mode::Loader;
    }
    QString saveError;
    // Written before the first plug, so a path that cannot be written stops the start instead of
    // showing up at the first change.
    if (!MicState::save(statePath, state, &saveError)) {
        if (error)
            *error = QStringLiteral("cannot write the state file %1: %2").arg(statePath, saveError);
        return false;
    }
    // Must be set before plug(), which refuses to work without it.
    started = true;
    if (config.startPlugged)
        return plug(error);
    return true;
}

// Called after each change of state. A failed write is only logged, and listeners are told anyway,
// because the values in memory did change.
void SimulatedMicrophone::saveState() {
    QString error;
    if (!statePath.isEmpty() && !MicState::save(statePath, state, &error))
        log(QStringLiteral("cannot write the state file %1: %2").arg(statePath, error));
    emit valuesChanged();
}

// Takes the steps in order of need: the pseudo-terminal, then the port number, then the bus entry
// that carries both. A failing step undoes the earlier ones, so a failed plug leaves nothing
// claimed. Plugging in a microphone that is already plugged in succeeds and changes nothing but a
// pending replug, which is cancelled.
bool SimulatedMicrophone::plug(QString* error) {
    replugTimer.stop();
    if (pty.isOpen())
        return true;
    if (!started) {
        if (error)
            *error = QStringLiteral("not started");
        return false;
    }
    // The reboot asked for by "uload" was left to the user; this plug completes it, so the
    // microphone appears as its loader.
    if (loaderPendingManualPlug) {
        loaderPendingManualPlug = false;
        currentMode = Mode::Loader;
    }
    if (servesTty())
        return plugGadget(error);
    QString why;
    if (!pty.open(&why)) {
        if (error)
            *error = QStringLiteral("cannot create a pseudo-terminal: ") + why;
        log(QStringLiteral("plug failed: cannot create a pseudo-terminal: ") + why);
        return false;
    }
    // The first plug asks for the configured port, later ones for the port held last. strictPort
    // applies to the first plug alone, so a replug is not bound to it.
    const int wanted = lastPort > 0 ? lastPort : config.port;
    const bool strict = lastPort == 0 && config.strictPort;
    if (bus.claim(wanted, strict, &why) == 0) {
        pty.close();
        if (error)
            *error = why;
        log(QStringLiteral("plug failed: ") + why);
        return false;
    }
    lastPort = bus.portNumber();
    // With the default values this gives USB\VID_23DC&PID_5081\HL50810001; an interface suffix
    // goes in before the last backslash. It is built from state at each plug, which is why a
    // changed serial number shows up from the next plug on.
    QString pnp = QStringLiteral("USB\\") + state.vendorId + QLatin1Char('&') + state.productId;
    if (!config.interfaceSuffix.isEmpty())
        pnp += QLatin1Char('&') + config.interfaceSuffix;
    pnp += QLatin1Char('\\') + state.serialNumber;
    if (!bus.publish({pnp, config.displayName, pty.slavePath()}, &why)) {
        bus.release();
        pty.close();
        if (error)
            *error = why;
        log(QStringLiteral("plug failed: ") + why);
        return false;
    }
    log(QStringLiteral("plugged in as COM%1 at %2 (%3)%4")
            .arg(lastPort)
            .arg(pty.slavePath(), pnp,
                 currentMode == Mode::Loader        ? QStringLiteral(", loader")
                 : currentMode == Mode::NeedsUpdate ? QStringLiteral(", needs an update")
                                                    : QString()));
    emit plugged(lastPort, pty.slavePath());
    return true;
}

// The counterpart of the pseudo-terminal path in plug() for a real USB gadget. No port is claimed
// on the bus, so plugged() reports port 0.
bool SimulatedMicrophone::plugGadget(QString* error) {
    QString why;
    // The tty first: the host may open its port as soon as the gadget is bound.
    if (!pty.openExisting(config.ttyPath, &why) || !gadget.bind(&why)) {
        // Covers both failures: bind() is not tried when the tty did not open, and a tty that did
        // open must not stay open without its gadget.
        pty.close();
        if (error)
            *error = why;
        log(QStringLiteral("plug failed: ") + why);
        return false;
    }
    log(QStringLiteral("plugged in: gadget %1 on %2, serving %3%4")
            .arg(config.gadgetFolder, gadget.udc(), config.ttyPath,
                 currentMode == Mode::Loader        ? QStringLiteral(", loader")
                 : currentMode == Mode::NeedsUpdate ? QStringLiteral(", needs an update")
                                                    : QString()));
    emit plugged(0, config.ttyPath);
    return true;
}

void SimulatedMicrophone::unplug() {
    // Stopped before the check for an open port, so that unplugging also cancels a replug that is
    // still waiting.
    replugTimer.stop();
    callForHelpTimer.stop();
    if (!pty.isOpen())
        return;
    if (servesTty()) {
        QString why;
        if (!gadget.unbind(&why))
            log(QStringLiteral("unplug: ") + why);
    }
    // With a program connected this emits peerDisconnected at once, so onPeerDisconnected() runs
    // before the next line and may mark a running transfer as failed. The clearing below is still
    // needed for a port that nobody had open.
    pty.close();
    bus.release();
    outbox.clear();
    inbox.clear();
    lineBuffer.clear();
    slip.reset();
    pumpTimer.stop();
    inboxTimer.stop();
    writeBlocked = false;
    log(QStringLiteral("unplugged"));
    emit unplugged();
}

void SimulatedMicrophone::replugAfter(int ms) {
    unplug();
    // Started after unplug(), which stops this timer. Even a delay of 0 goes through the event
    // loop, so the caller returns before the port is back.
    replugTimer.start(std::max(0, ms));
}

void SimulatedMicrophone::setFaults(const Faults& f) {
    // Compared before the old settings are overwritten; a flood that was already running needs no
    // new start.
    const bool floodStarted = f.flood && !config.faults.flood;
    config.faults = f;
    // With the limit gone, bytes held back are handled now and drainInbox() turns reading on
    // again, without waiting for its timer.
    if (config.faults.paceBytesPerSecond <= 0 && !inbox.isEmpty())
        drainInbox();
    // Lets the new pace act on the queue at once. Segments already queued keep the delay, chunk
    // size and noise they were queued with.
    if (floodStarted || !outbox.empty())
        pump();
}

void SimulatedMicrophone::setBattery(int percent) {
    state.battery = percent;
    saveState();
}

// A running loader is not disturbed: only the stored flag changes, and the end of the load sets it
// anew.
void SimulatedMicrophone::setNeedsUpdate(bool needsUpdate) {
    state.needsUpdate = needsUpdate;
    if (currentMode != Mode::Loader)
        currentMode = needsUpdate ? Mode::NeedsUpdate : Mode::Normal;
    saveState();
}

// Applies from the next "uload". A negative delay keeps the earlier one; execute() passes -1 with
// never and manual.
void SimulatedMicrophone::setLoaderReturn(LoaderReturn how, int delayMs) {
    config.loaderReturn = how;
    if (delayMs >= 0)
        config.loaderDelayMs = delayMs;
}

// ---- receiving

void SimulatedMicrophone::onData(const QByteArray& bytes) {
    // Listeners get the bytes as they arrived, before pacing and even when the microphone is
    // silent.
    emit bytesReceived(bytes);
    if (config.faults.paceBytesPerSecond > 0) {
        inbox.append(bytes);
        // With reading off, further bytes stay in the tty's buffer, so a fast sender is slowed
        // down instead of filling the inbox. drainInbox() turns reading on once the inbox is
        // empty.
        pty.setReadingEnabled(false);
        drainInbox();
        return;
    }
    processInput(bytes);
}

// Passes input on at the pace. At 1000 bytes per second, 25 bytes arriving on an idle line give 10
// at once and the other 15 over about 15 ms, with inboxTimer calling back in between.
void SimulatedMicrophone::drainInbox() {
    const int rate = config.faults.paceBytesPerSecond;
    QPointer<SimulatedMicrophone> self(this);
    while (!inbox.isEmpty()) {
        const qsizetype n = std::min(inbox.size(), paceAllowance(inClockNs, nowNs(), rate));
        if (n <= 0) {
            inboxTimer.start(paceWaitMs(inClockNs, nowNs(), rate));
            return;
        }
        paceConsume(inClockNs, n, rate);
        const QByteArray part = inbox.left(n);
        // Taken out before it is processed, because a command in it may unplug the microphone and
        // clear the inbox; the loop then ends by itself.
        inbox.remove(0, n);
        processInput(part);
        // Handling a command emits signals, and a receiver may have deleted this object.
        if (!self)
            return;
    }
    if (pty.isOpen())
        pty.setReadingEnabled(true);
}

void SimulatedMicrophone::processInput(const QByteArray& bytes) {
    // Silence also covers loader mode: packets are dropped before they reach the SLIP decoder.
    if (config.faults.silent)
        return;
    if (currentMode == Mode::Loader) {
        for (const QByteArray& packet : slip.feed(bytes))
            onTftpPacket(packet);
        return;
    }
    QPointer<SimulatedMicrophone> self(this);
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!lineBuffer.isEmpty()) {
                // A copy, since handling the line may close the port, and that clears lineBuffer.
                const QByteArray line = lineBuffer;
                lineBuffer.clear();
                handleLine(line);
                if (!self || !pty.isOpen())
                    return; // the command unplugged the microphone; the rest of the input is lost
            }
        } else if (lineBuffer.size() < maxLineLength) {
            lineBuffer.append(c);
        }
    }
}

// Decides who answers a line, in this order: a replayed log, the load command, the call for help,
// the normal commands. With a replay even "uload" goes to the recorded log and starts no loader.
void SimulatedMicrophone::handleLine(const QByteArray& line) {
    emit commandReceived(line);
    if (config.replay) {
        replayCommand(line);
        return;
    }
    // Only all-lower or all-upper case counts, unlike the other commands. It is tested before the
    // mode, so a microphone that needs an update can still be loaded. Without a file name the line
    // falls through to the checks below.
    const bool isLoad = line.startsWith("uload ") || line.startsWith("ULOAD ");
    if (isLoad) {
        const QString file = QString::fromLatin1(line.mid(6)).trimmed();
        if (!file.isEmpty()) {
            startLoader(file);
            return;
        }
    }
    if (currentMode == Mode::NeedsUpdate) {
        // SLIP frames from a server that answers the request below are not commands.
        if (line.contains(Slip::End))
            return;
        // Any other line gets the call for help as its answer. A new line restores the full number
        // of repeats and restarts the timer.
        callForHelpLeft = config.callForHelpRepeats;
        sendCallForHelp();
        callForHelpTimer.start(config.callForHelpRepeatMs);
        return;
    }
    handleCommand(line);
}

void SimulatedMicrophone::handleCommand(const QByteArray& line) {
    // Used for matching only; values are cut from the original line, so a new name keeps its case.
    const QByteArray lower = line.toLower();
    if (lower == "summary") {
        reply("summary=" + summaryFields(state).toLatin1());
    } else if (lower.startsWith("rename ")) {
        state.name = QString::fromLatin1(line.mid(7));
        saveState();
        reply("Name=" + state.name.toLatin1());
    } else if (lower.startsWith("coverage=")) {
        // Both "coverage=" and "channel1=" are 9 characters long, so the value starts at index 9
        // in either case.
        if (const auto v = toInt(line.mid(9))) {
            state.talkRange = *v;
            saveState();
            reply("Coverage = " + QByteArray::number(*v));
        }
    } else if (lower.startsWith("channel1=") || lower.startsWith("channel2=")) {
        if (const auto v = toInt(line.mid(9))) {
            // The channel digit follows the 7 letters of "channel", at index 7.
            const bool first = lower[7] == '1';
            (first ? state.channel1 : state.channel2) = *v;
            saveState();
            reply((first ? "Channel1 = " : "Channel2 = ") + QByteArray::number(*v));
        }
    } else if (lower == "setdefaults") {
        // Restores these four values; serial number, firmware version and battery stay.
        state.name = config.defaults.name;
        state.channel1 = config.defaults.channel1;
        state.channel2 = config.defaults.channel2;
        state.talkRange = config.defaults.talkRange;
        saveState();
        reply("SetDefaults");
    } else {
        // The program gets no answer here, not even an error.
        log(QStringLiteral("unknown command ignored: ") + QString::fromLatin1(line));
    }
}

QString SimulatedMicrophone::summaryFields(const MicValues& v) {
    // With the default values this gives Classroom,HL50810001,1.20,0,1,3,85. The arg() calls
    // belong to the last literal alone, so a "%1" inside a name is left untouched.
    return quoteField(v.name) + QLatin1Char(',') + quoteField(v.serialNumber) + QLatin1Char(',') +
           quoteField(v.firmwareVersion) + QStringLiteral(",%1,%2,%3,%4")
                                               .arg(v.channel1)
                                               .arg(v.channel2)
                                               .arg(v.talkRange)
                                               .arg(v.battery);
}

void SimulatedMicrophone::replayCommand(const QByteArray& line) {
    QList<ReplayScript::Chunk> chunks;
    switch (config.replay->take(line, chunks)) {
    case ReplayScript::Match::Partial:
        return;
    case ReplayScript::Match::None:
        log(QStringLiteral("replay: the log has no reply to ") + QString::fromLatin1(line));
        return;
    case ReplayScript::Match::Complete:
        break;
    }
    if (!pty.peerPresent())
        return;
    // One start for the whole reply, because the recorded delays all count from the command and
    // not from the previous read.
    const qint64 start = nowNs();
    for (const ReplayScript::Chunk& chunk : chunks) {
        // A speed of 2 turns a recorded 500 ms into 250 ms.
        const auto delayNs = qint64(double(chunk.delayMs) * 1e6 / config.replaySpeed);
        // Pushed directly and not through queueOutput(), so delay, chunk and noise faults leave a
        // replay alone; the pace still applies. A gap of -1 means that only the due time counts.
        outbox.push_back({chunk.bytes, start + delayNs, -1});
    }
    pump();
}

void SimulatedMicrophone::reply(const QByteArray& text) { queueOutput(text + config.lineEnd, true); }

// Unlike the packets of a transfer, this counts as a reply and goes through the faults.
void SimulatedMicrophone::sendCallForHelp() { queueOutput(Slip::encode(Tftp::callForHelp()), true); }

// ---- sending: delay, chunks, noise, pacing

void SimulatedMicrophone::queueOutput(const QByteArray& bytes, bool applyFaults) {
    if (!pty.peerPresent() || bytes.isEmpty())
        return; // no program has the port open: the bytes go nowhere
    const Faults& f = config.faults;
    // Noise replaces the whole reply, line end included, with the same number of random bytes.
    QByteArray data = (applyFaults && f.noise) ? randomBytes(bytes.size()) : bytes;
    qint64 notBefore = nowNs();
    if (applyFaults && f.delayMs > 0)
        notBefore += qint64(f.delayMs) * 1'000'000;
    if (applyFaults && !f.chunkSizes.isEmpty()) {
        qsizetype pos = 0;
        int index = 0;
        while (pos < data.size()) {
            // The last size repeats: sizes 3,5 cut 12 bytes into 3, 5 and 4. The minimum of 1
            // makes sure that the loop moves forward.
            const int size = std::max(1, f.chunkSizes[std::min<qsizetype>(index, f.chunkSizes.size() - 1)]);
            // The first chunk waits for the reply's delay alone. The others carry the gap, which
            // pump() counts from the moment the chunk before has gone out.
            Segment s{data.mid(pos, size), notBefore, pos == 0 ? -1 : f.chunkGapMs};
            outbox.push_back(std::move(s));
            pos += size;
            ++index;
        }
    } else {
        outbox.push_back({std::move(data), notBefore, -1});
    }
    pump();
}

void SimulatedMicrophone::pump() {
    // Nothing is written after the program has closed its port: it would wait for the next one.
    if (!pty.peerPresent() || writeBlocked || pty.hungUp())
        return;
    const int rate = config.faults.paceBytesPerSecond;
    for (;;) {
        if (outbox.empty()) {
            if (!config.faults.flood)
                return;
            // Due at once with no gap. The loop then ends when the line is full, the pace is used
            // up or a write fails.
            outbox.push_back({randomBytes(floodBlock), 0, -1});
        }
        Segment& s = outbox.front();
        const qint64 now = nowNs();
        if (s.notBeforeNs > now) {
            // Rounded up to whole milliseconds, 1.2 ms to 2, so the timer does not fire before the
            // segment is due. The queue goes strictly in order, so later segments wait as well.
            pumpTimer.start(static_cast<int>((s.notBeforeNs - now + 999'999) / 1'000'000));
            return;
        }
        const qsizetype allowed = std::min(s.data.size(), paceAllowance(outClockNs, now, rate));
        if (allowed <= 0) {
            pumpTimer.start(paceWaitMs(outClockNs, now, rate));
            return;
        }
        const qsizetype written = pty.write(s.data.constData(), allowed);
        if (written < 0) {
            log(QStringLiteral("write to the pseudo-terminal failed"));
            // The rest of a broken stream is dropped, so the same failing write is not repeated on
            // the next call.
            outbox.clear();
            return;
        }
        if (written == 0) {
            // The line is full. The flag holds back other callers until readyWrite clears it, and
            // the unsent bytes stay at the front of the queue.
            writeBlocked = true;
            pty.requestWriteNotification();
            return;
        }
        // Charges what was really written, which can be less than what was allowed.
        paceConsume(outClockNs, written, rate);
        s.data.remove(0, written);
        if (s.data.isEmpty()) {
            outbox.pop_front();
            // s refers to the segment just removed, so the new front is fetched again. Its gap
            // starts now, after the last byte of the chunk before, and the later of the gap and
            // its own delay wins.
            if (!outbox.empty() && outbox.front().gapMs >= 0)
                outbox.front().notBeforeNs =
                    std::max(outbox.front().notBeforeNs, nowNs() + qint64(outbox.front().gapMs) * 1'000'000);
        }
    }
}

void SimulatedMicrophone::onPeerConnected() {
    log(QStringLiteral("port opened"));
    // A fresh line may carry a whole burst at once. Started at "now" it carried nothing until the next
    // pace tick, so a program that wrote and closed at once (the load command is sent so) lost its bytes.
    outClockNs = inClockNs = 0;
    // A half line or half packet from the previous program must not be joined to the first bytes
    // of this one.
    lineBuffer.clear();
    slip.reset();
    if (currentMode == Mode::Loader) {
        // A request paused when the port was closed goes on; otherwise the loader starts by asking
        // for the key set. The open port is what sets the transfer going, not the plug.
        if (tftp.isRunning())
            tftp.resume();
        else
            tftp.start("keyset1.txt", Tftp::callForHelp());
        if (loaderPhase == LoaderPhase::None)
            loaderPhase = LoaderPhase::KeySet;
    }
    if (config.faults.flood)
        pump();
}

// Drops everything queued in either direction, so the next program starts with an empty line. It
// also runs from inside unplug() if a program had the port open.
void SimulatedMicrophone::onPeerDisconnected() {
    log(QStringLiteral("port closed"));
    outbox.clear();
    inbox.clear();
    lineBuffer.clear();
    pumpTimer.stop();
    inboxTimer.stop();
    callForHelpTimer.stop();
    writeBlocked = false;
    if (currentMode == Mode::Loader && tftp.isRunning()) {
        // A load that has received data, or has moved on to the image, cannot survive a closed
        // port. Before that, nothing has been transferred and the request can wait for the next
        // open.
        if (tftp.receivedSize() > 0 || loaderPhase == LoaderPhase::Image) {
            tftp.abort();
            loaderFailed(QStringLiteral("the port was closed during the transfer"));
        } else {
            tftp.pause(); // waiting for the flashing program to open the port
        }
    }
}

// ---- loader

std::optional<QString> SimulatedMicrophone::versionFromFileName(const QString& fileName) {
    // For example, 5081_A_EN_1_30.bin gives 1_30 and so version 1.30. The pattern is not tied to
    // the start of the name and ignores case. A name that does not fit gives nullopt, and
    // onTftpFinished() then takes baseFirmwareVersion.
    static const QRegularExpression pattern(QStringLiteral("5081_.?_[A-Z\\-]{2,}?_([0-9]+_[0-9]+)(\\.|_)[a-zA-Z\\.]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    QString v = m.captured(1);
    v.replace(QLatin1Char('_'), QLatin1Char('.'));
    return v;
}

void SimulatedMicrophone::startLoader(const QString& fileName) {
    // The loader fetches by plain name from the served folder.
    loaderFile = QFileInfo(fileName).fileName();
    log(QStringLiteral("uload %1: rebooting into the loader").arg(loaderFile));
    emit loaderStarted(loaderFile);
    tftp.abort();
    loaderPhase = LoaderPhase::None;
    // Done while currentMode still has its old value, so the disconnect this causes is not taken
    // for a broken transfer. It also stops replugTimer, so the timer must be started afterwards.
    unplug();
    switch (config.loaderReturn) {
    case LoaderReturn::AfterDelay:
        currentMode = Mode::Loader;
        replugTimer.start(std::max(0, config.loaderDelayMs));
        break;
    case LoaderReturn::Manual:
        // The mode stays as it is until plug() sees this flag and switches to the loader.
        loaderPendingManualPlug = true;
        log(QStringLiteral("the loader waits for a manual plug"));
        break;
    case LoaderReturn::Never:
        // Lost in the reboot: if it is ever plugged again it needs an update.
        state.needsUpdate = true;
        // Mode and stored flag change together, so a restart of the simulator from the same state
        // file comes up needing an update too.
        currentMode = Mode::NeedsUpdate;
        saveState();
        log(QStringLiteral("the loader will not come back by itself"));
        break;
    }
}

// Brings the microphone back as its loader with a clean transfer: phase, TFTP client and SLIP
// decoder are reset first, because onPeerConnected() would resume a client that is still running.
void SimulatedMicrophone::plugLoader() {
    loaderPendingManualPlug = false;
    currentMode = Mode::Loader;
    loaderPhase = LoaderPhase::None;
    tftp.abort();
    slip.reset();
    plug();
}

void SimulatedMicrophone::onTftpPacket(const QByteArray& packet) { tftp.packetReceived(packet); }

void SimulatedMicrophone::onTftpProgress(qint64 received, qint64 total) {
    Q_UNUSED(total);
    // An image is refused as soon as its first bytes show it is none, so the server learns it too.
    if (loaderPhase == LoaderPhase::Image && !imageChecked && received >= 4) {
        imageChecked = true;
        if (!tftp.receivedData().startsWith("usec"))
            tftp.fail(Tftp::NotDefined, QStringLiteral("not a firmware image"));
    }
}

// Called at the end of each of the two transfers. The key set leads on to the image, and a good
// image changes the state and reboots. A failure in either ends in loaderFailed().
void SimulatedMicrophone::onTftpFinished(bool ok, const QByteArray& data, const QString& error) {
    if (!ok) {
        loaderFailed(error);
        return;
    }
    if (loaderPhase == LoaderPhase::KeySet) {
        log(QStringLiteral("key set received (%1 bytes); requesting %2").arg(data.size()).arg(loaderFile));
        // Phase and flag are set before the request, so that progress on the image is judged as an
        // image. Of the key set only the size is used, for the log.
        loaderPhase = LoaderPhase::Image;
        imageChecked = false;
        tftp.start(QFile::encodeName(loaderFile));
        return;
    }
    if (loaderPhase != LoaderPhase::Image)
        return;
    // Catches what onTftpProgress() could not judge: a file that ends before four bytes have come.
    if (!data.startsWith("usec")) {
        loaderFailed(QStringLiteral("not a firmware image"));
        return;
    }
    // With the other two results the old version stays in state, although the transfer itself
    // succeeded.
    if (config.flashResult == FlashResult::Takes)
        state.firmwareVersion = versionFromFileName(loaderFile).value_or(config.baseFirmwareVersion);
    state.needsUpdate = config.flashResult == FlashResult::StillNeedsUpdate;
    if (config.resetOnFlash) {
        state.name = config.defaults.name;
        state.channel1 = config.defaults.channel1;
        state.channel2 = config.defaults.channel2;
        state.talkRange = config.defaults.talkRange;
    }
    loaderPhase = LoaderPhase::None;
    // Leaves loader mode before the reboot, so the timer below and the replug find a normal
    // microphone, or one that needs an update.
    currentMode = state.needsUpdate ? Mode::NeedsUpdate : Mode::Normal;
    saveState();
    log(QStringLiteral("firmware %1 flashed (%2 bytes); rebooting").arg(state.firmwareVersion).arg(data.size()));
    emit loaderFinished(true, state.firmwareVersion);
    // Let the last acknowledgement leave before the reboot takes the port away.
    QTimer::singleShot(config.flashDelayMs, this, [this] {
        // In the meantime the port may have been unplugged or a new load started; a reboot would
        // then be wrong.
        if (currentMode != Mode::Loader && pty.isOpen())
            replugAfter(config.rebootDelayMs);
    });
}

// The port stays plugged in and no reboot follows. From here on the microphone answers lines with
// the call for help until a later load succeeds, and the saved flag carries this over a restart.
void SimulatedMicrophone::loaderFailed(const QString& why) {
    log(QStringLiteral("loader failed: ") + why);
    loaderPhase = LoaderPhase::None;
    currentMode = Mode::NeedsUpdate;
    state.needsUpdate = true;
    saveState();
    emit loaderFinished(false, why);
}

// ---- control language

QString SimulatedMicrophone::controlHelp() {
    // Plain text that execute() does not read, so a new or changed command has to be entered in
    // both places.
    return QStringLiteral(
        "Control commands (one per line):\n"
        "  plug                      plug the microphone in\n"
        "  unplug                    unplug it\n"
        "  replug [MS]               unplug, and plug in again after MS milliseconds (default 0)\n"
        "  silent on|off             read commands and never answer\n"
        "  delay MS                  send every reply MS milliseconds late (0: at once)\n"
        "  chunks SIZES [GAP_MS]     split every reply into chunks of SIZES bytes (comma list, the last\n"
        "                            size repeats) with GAP_MS milliseconds between them; 'chunks off'\n"
        "  noise on|off              answer with random bytes instead of replies\n"
        "  flood on|off              send random bytes at full speed while the port is open\n"
        "  pace BYTES_PER_S|off      limit the line to that many bytes per second, both directions\n"
        "  battery PERCENT           change the battery level\n"
        "  needs-update on|off       become a microphone that needs an update (sends the call for help)\n"
        "  flash-result takes|old|needs-update\n"
        "                            what the next good image does: the new firmware runs, the old one\n"
        "                            starts again, or the microphone still needs an update\n"
        "  loader-delay MS|never|manual\n"
        "                            when the loader comes back after 'uload'\n"
        "  set KEY VALUE             change a value: name, serial, firmware, channel1, channel2,\n"
        "                            talk-range, battery (name and serial apply from the next plug)\n"
        "  quit                      unplug and end the simulator\n");
}

// Runs one control line. On a mistake it returns false with the reason in error and leaves the
// fault settings as they were. Empty lines and lines starting with # succeed and do nothing, so a
// script may contain them.
bool SimulatedMicrophone::execute(const QString& commandLine, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString line = commandLine.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return true;
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    // Only the command word ignores case: "SILENT on" works, "silent ON" is refused.
    const QString cmd = (space < 0 ? line : line.left(space)).toLower();
    const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
    const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    auto onOff = [&](bool& target) {
        // The bare command means on, so "flood" equals "flood on".
        if (rest == QLatin1String("on") || rest.isEmpty())
            target = true;
        else if (rest == QLatin1String("off"))
            target = false;
        else
            return fail(QStringLiteral("%1: expected on or off").arg(cmd));
        return true;
    };
    auto number = [&](const QString& text, int& out) {
        bool ok = false;
        // toInt() gives 0 for bad text, so out is overwritten on failure too; callers must check
        // the result before they use it.
        out = text.toInt(&ok);
        return ok;
    };

    // A working copy. Each fault command changes it and hands it to setFaults() once the whole
    // line has proved valid.
    Faults f = config.faults;
    if (cmd == QLatin1String("plug")) {
        return plug(error);
    } else if (cmd == QLatin1String("unplug")) {
        unplug();
    } else if (cmd == QLatin1String("replug")) {
        int ms = 0;
        if (!rest.isEmpty() && (!number(rest, ms) || ms < 0))
            return fail(QStringLiteral("replug: expected milliseconds"));
        replugAfter(ms);
    } else if (cmd == QLatin1String("silent")) {
        if (!onOff(f.silent))
            return false;
        setFaults(f);
    } else if (cmd == QLatin1String("noise")) {
        if (!onOff(f.noise))
            return false;
        setFaults(f);
    } else if (cmd == QLatin1String("flood")) {
        if (!onOff(f.flood))
            return false;
        setFaults(f);
    } else if (cmd == QLatin1String("delay")) {
        if (!number(rest, f.delayMs) || f.delayMs < 0)
            return fail(QStringLiteral("delay: expected milliseconds"));
        setFaults(f);
    } else if (cmd == QLatin1String("chunks")) {
        if (rest == QLatin1String("off")) {
            f.chunkSizes.clear();
            f.chunkGapMs = 0;
        } else {
            if (args.isEmpty() || args.size() > 2)
                return fail(QStringLiteral("chunks: expected SIZES [GAP_MS]"));
            QList<int> sizes;
            for (const QString& s : args[0].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                int n = 0;
                if (!number(s, n) || n <= 0)
                    return fail(QStringLiteral("chunks: sizes are positive numbers"));
                sizes.append(n);
            }
            int gap = 0;
            // Sizes can still be empty here, as "chunks ," splits into nothing. "chunks 3,5 20"
            // gives the sizes 3 and 5 with a gap of 20 ms.
            if (sizes.isEmpty() || (args.size() == 2 && (!number(args[1], gap) || gap < 0)))
                return fail(QStringLiteral("chunks: expected SIZES [GAP_MS]"));
            f.chunkSizes = sizes;
            f.chunkGapMs = gap;
        }
        setFaults(f);
    } else if (cmd == QLatin1String("pace")) {
        // "pace 0" passes the check below and also removes the limit.
        if (rest == QLatin1String("off"))
            f.paceBytesPerSecond = 0;
        else if (!number(rest, f.paceBytesPerSecond) || f.paceBytesPerSecond < 0)
            return fail(QStringLiteral("pace: expected bytes per second or off"));
        setFaults(f);
    } else if (cmd == QLatin1String("battery")) {
        int v = 0;
        if (!number(rest, v))
            return fail(QStringLiteral("battery: expected a number"));
        setBattery(v);
    } else if (cmd == QLatin1String("needs-update")) {
        bool on = false;
        if (!onOff(on))
            return false;
        setNeedsUpdate(on);
    } else if (cmd == QLatin1String("flash-result")) {
        if (rest == QLatin1String("takes"))
            config.flashResult = FlashResult::Takes;
        else if (rest == QLatin1String("old"))
            config.flashResult = FlashResult::KeepsOldFirmware;
        else if (rest == QLatin1String("needs-update"))
            config.flashResult = FlashResult::StillNeedsUpdate;
        else
            return fail(QStringLiteral("flash-result: expected takes, old or needs-update"));
    } else if (cmd == QLatin1String("loader-delay")) {
        int ms = 0;
        if (rest == QLatin1String("never"))
            setLoaderReturn(LoaderReturn::Never, -1);
        else if (rest == QLatin1String("manual"))
            setLoaderReturn(LoaderReturn::Manual, -1);
        else if (number(rest, ms) && ms >= 0)
            setLoaderReturn(LoaderReturn::AfterDelay, ms);
        else
            return fail(QStringLiteral("loader-delay: expected milliseconds, never or manual"));
    } else if (cmd == QLatin1String("set")) {
        const qsizetype sp = rest.indexOf(QLatin1Char(' '));
        const QString key = (sp < 0 ? rest : rest.left(sp)).toLower();
        // Everything after the first space, so "set name Room 12" stores Room 12. "set name" alone
        // empties the name, while serial and firmware refuse an empty value.
        const QString value = sp < 0 ? QString() : rest.mid(sp + 1);
        int n = 0;
        const bool isNumber = number(value, n);
        if (key == QLatin1String("name"))
            state.name = value;
        else if (key == QLatin1String("serial") && !value.isEmpty())
            state.serialNumber = value;
        else if (key == QLatin1String("firmware") && !value.isEmpty())
            state.firmwareVersion = value;
        else if (key == QLatin1String("channel1") && isNumber)
            state.channel1 = n;
        else if (key == QLatin1String("channel2") && isNumber)
            state.channel2 = n;
        else if (key == QLatin1String("talk-range") && isNumber)
            state.talkRange = n;
        else if (key == QLatin1String("battery") && isNumber)
            state.battery = n;
        else
            return fail(QStringLiteral("set: unknown key or bad value: ") + rest);
        // The file keeps the path chosen in start(), even when the serial number in its default
        // name has just been changed.
        saveState();
    } else if (cmd == QLatin1String("quit")) {
        // Unplugged first, so that whoever ends the simulator on the signal finds the port already
        // withdrawn.
        unplug();
        emit quitRequested();
    } else {
        return fail(QStringLiteral("unknown command: ") + cmd);
    }
    return true;
}
