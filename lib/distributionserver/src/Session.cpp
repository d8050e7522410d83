/*
 * Runs one update session on a serial port: a worker thread receives packets, hands file requests
 * to the TFTP engine and turns each outcome into a session state. A completed key set transfer
 * keeps the thread waiting for the next request, while any other outcome ends it. The thread
 * reports through fields guarded by a mutex, and refresh() copies them into the caller's record,
 * so the record changes only when it is polled. A session is started once, with or without a port,
 * and stop() joins the thread before the object goes away.
 */
#include "Session.h"

#include "SlipChannel.h"

#include <algorithm>
#include <cstring>

namespace distsrv {

namespace {
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithNoCase(const std::string& text, const std::string& tail) {
    // The text must be longer than the tail, so a file named just ".uld" does not match.
    return text.size() > tail.size() &&
           std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

// Every state but these three counts as final: stop() then keeps it, and usesPort() no longer
// reports the port as taken. A new state that is not final must be added here.
bool isTerminal(uint32_t s) { return s != WSDS_STATE_IDLE && s != WSDS_STATE_WAITING && s != WSDS_STATE_TRANSFERRING; }
} // namespace

bool isKeySetName(const std::string& name) {
    if (name.size() != std::strlen(keySetFileName))
        return false;
    // Only the requested name is folded, so keySetFileName itself has to be in lower case to
    // match.
    return std::equal(name.begin(), name.end(), keySetFileName, [](char a, char b) { return lowerAscii(a) == b; });
}

// The key set is ruled out first, so sending it never counts as an update. With a single served
// file the name must match exactly, letter case included; with a folder, "A.ULD" passes as well as
// "a.uld".
bool isUpdateName(const std::string& name, const std::string& servedFile) {
    if (isKeySetName(name))
        return false;
    return servedFile.empty() ? endsWithNoCase(name, ".uld") : name == servedFile;
}

bool isServedName(const std::string& name, const std::string& servedFile) {
    return isKeySetName(name) || isUpdateName(name, servedFile);
}

Session::Session(std::string folder, std::string servedFile, TftpSettings settings, std::shared_ptr<ServerLog> log)
    : folder(std::move(folder)), servedFile(std::move(servedFile)), settings(settings), log(std::move(log)) {
    record.magic = recordMagic;
}

Session::~Session() { stop(); }

void Session::logLine(const std::string& line) {
    if (log)
        log->write(name + ": " + line);
}

void Session::setState(uint32_t newState, const std::string& text) {
    std::lock_guard guard(lock);
    state = newState;
    statusText = text;
}

void Session::setText(const std::string& text) {
    std::lock_guard guard(lock);
    statusText = text;
}

void Session::start(const std::string& devicePath, int baud, int portNumber, const std::string& description) {
    // Set before the thread exists, because logLine() reads the name without taking the lock.
    name = "COM" + std::to_string(portNumber);
    comPort = portNumber;
    logLine("Session " + description + " on " + devicePath);
    std::string error;
    if (!port.open(devicePath, baud, error)) {
        logLine("Port error: " + error);
        setState(WSDS_STATE_PORT_ERROR, "Port error: " + error);
    } else {
        // The waiting state must be set before the thread starts; set afterwards, it could
        // overwrite a result the thread had already reached.
        setState(WSDS_STATE_WAITING, "Waiting for request");
        try {
            thread = std::thread([this] { run(); });
        } catch (const std::exception& e) {
            port.close();
            setState(WSDS_STATE_INTERNAL_ERROR, std::string("No thread: ") + e.what());
        }
    }
    // Fills the record at once, so the caller can read the state, even a port error, before its
    // first poll.
    refresh();
}

void Session::startWithoutPort(int portNumber, const std::string& error) {
    name = "COM" + std::to_string(portNumber);
    logLine("Port error: " + error);
    setState(WSDS_STATE_PORT_ERROR, "Port error: " + error);
    refresh();
}

// The order matters: wake the thread, join it, then close the port it was using. The lock is taken
// only after the join, since the thread needs it to set its last state and would otherwise
// deadlock with this call. A result already reached is kept, and a second call, such as the one
// from the destructor, finds nothing left to join.
void Session::stop() {
    waker.requestStop();
    if (thread.joinable())
        thread.join();
    port.close();
    std::lock_guard guard(lock);
    if (!isTerminal(state)) {
        state = WSDS_STATE_FAILED;
        statusText = "Stopped";
    }
}

bool Session::usesPort(int portNumber) {
    std::lock_guard guard(lock);
    return comPort == portNumber && !isTerminal(state);
}

uint32_t Session::refresh() {
    std::lock_guard guard(lock);
    record.sessionState = state;
    record.progressTotal = total;
    record.progressDone = done;
    // Clearing the whole field and copying at most its size less one keeps the text terminated,
    // and nothing of a longer earlier text remains behind a shorter one.
    std::memset(record.statusText, 0, sizeof record.statusText);
    std::memcpy(record.statusText, statusText.data(), std::min(statusText.size(), sizeof record.statusText - 1));
    return state;
}

void Session::run() {
    TftpEngine engine(folder, settings, [this](const std::string& line) { logLine(line); },
                      [this](const std::string& name) { return isServedName(name, servedFile); });
    SlipChannel channel(port.fd(), waker);
    std::vector<uint8_t> packet;
    LineRateLimit ignoredLines;
    const auto reportIgnored = [this](const std::string& note) {
        if (!note.empty())
            logLine("Ignored packets: " + note);
    };
    // An exception that left the thread function would terminate the whole process, so it becomes
    // a session state instead.
    try {
        while (!waker.stopRequested()) {
            // The time-out only brings the loop back to its stop check, which bounds the delay of
            // a stop to about a second when the waker has no pipe. Waiting for the first request
            // has no limit of its own.
            const RecvStatus st = channel.receive(packet, 1000);
            if (st == RecvStatus::Timeout)
                continue;
            if (st == RecvStatus::Stopped)
                break;
            if (st == RecvStatus::Error) {
                logLine("Port failed: " + channel.lastError());
                setState(WSDS_STATE_IO_ERROR, "Port failed: " + channel.lastError());
                break;
            }
            const uint16_t op = packetOpcode(packet);
            if (op != tftp::opRrq && op != tftp::opWrq) {
                // Left-overs of an earlier transfer, or noise: nothing to answer. A line full of noise
                // must not flood the log.
                std::string note;
                const bool logIt = ignoredLines.allow(LineRateLimit::Clock::now(), note);
                // The note on earlier dropped packets goes out before the new line, so the log
                // keeps the order of events.
                reportIgnored(note);
                if (logIt)
                    logLine("Ignored packet with opcode " + std::to_string(op) + ", " + std::to_string(packet.size()) +
                            " bytes");
                continue;
            }
            reportIgnored(ignoredLines.flush());
            const auto request = parseRequest(packet.data(), packet.size());
            // Only a read request for an update file drives the state and the counters. A request
            // that does not parse leaves both alone but still goes to the engine, whose result
            // then decides the state.
            const bool firmware =
                request && request->opcode == tftp::opRrq && isUpdateName(request->fileName, servedFile);
            if (firmware) {
                // All four fields change under one lock, so a poll cannot see the new state with
                // the counts of an earlier moment.
                std::lock_guard guard(lock);
                state = WSDS_STATE_TRANSFERRING;
                total = 0;
                done = 0;
                statusText = "Sending " + printable(request->fileName);
            } else if (request) {
                // Only the text changes here: for the key set the session stays in the waiting
                // state.
                setText("Sending " + printable(request->fileName));
            }
            const auto progress = [this, firmware](const std::string&, uint64_t size, uint64_t sent) {
                if (!firmware)
                    return;
                std::lock_guard guard(lock);
                // The record's counters are 32-bit and stop at 2147483647 for larger sizes; the
                // text still gives the exact numbers.
                total = static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX));
                done = static_cast<int32_t>(std::min<uint64_t>(sent, INT32_MAX));
                statusText = "Sent " + std::to_string(sent) + " of " + std::to_string(size) + " bytes";
            };
            const TransferOutcome out = engine.serve(packet, channel, progress);
            // Leaving the switch with break also ends the receive loop at the bottom. Only the
            // completed transfer of something other than an update uses continue and waits for
            // another request.
            switch (out.result) {
            case TransferResult::Completed:
                if (firmware && !out.octet) {
                    // Converted line ends are not the image: the loader got something else.
                    setState(WSDS_STATE_PROTOCOL_ERROR, "Update file requested as text");
                    logLine("Firmware sent as netascii, not counted as an update");
                } else if (firmware) {
                    setState(WSDS_STATE_SUCCEEDED, "Update complete");
                    logLine("Firmware sent");
                } else {
                    setText("Sent " + printable(out.fileName));
                    continue;
                }
                break;
            case TransferResult::Refused:
            case TransferResult::NotFound:
                setState(WSDS_STATE_FILE_ERROR, out.message + ": " + printable(out.fileName));
                break;
            case TransferResult::ReadError:
                setState(WSDS_STATE_READ_ERROR, out.message);
                break;
            case TransferResult::ClientError:
            case TransferResult::BadRequest:
                setState(WSDS_STATE_PROTOCOL_ERROR, out.message);
                break;
            case TransferResult::TimedOut:
                setState(WSDS_STATE_FAILED, out.message);
                break;
            case TransferResult::TransportError:
                setState(WSDS_STATE_IO_ERROR, "Port failed: " + out.message);
                break;
            // No state is set here, because stop() marks the session as stopped once it has joined
            // this thread.
            case TransferResult::Stopped:
                break;
            }
            if (out.result != TransferResult::Completed)
                logLine(std::string("Transfer ") + transferResultName(out.result) +
                        (out.message.empty() ? "" : ": " + out.message));
            break;
        }
    } catch (const std::exception& e) {
        logLine(std::string("Internal error: ") + e.what());
        setState(WSDS_STATE_INTERNAL_ERROR, "Internal error");
    }
    // Reports drops still uncounted in the log when the loop ends with no later packet to carry
    // the note.
    reportIgnored(ignoredLines.flush());
    // Leave the port to whoever needs it next (the microphone reboots after a flash); stop() closes
    // it only after joining this thread, so the descriptor never changes under a running thread.
    port.close();
    logLine("Session thread ended");
}

} // namespace distsrv
