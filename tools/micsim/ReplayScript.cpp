/*
 * Turns a serial log into a list of exchanges, each a command with the timed reads that followed
 * it, and then answers incoming lines from that list. parse() goes through the log once, attaches
 * received bytes to the latest send, and indexes the exchanges by command at the end. take()
 * collects lines in waiting until they equal a recorded command, and each entry remembers which of
 * its replies comes next.
 */
#include "ReplayScript.h"

#include "Logger.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QByteArray sendKey = "Serial Send: ";
const QByteArray recvKey = "Serial Recv: ";

// CR and LF both end a line and empty lines are dropped, so "a\r\nb" gives a and b. Text without a
// line end still counts as a line.
QList<QByteArray> commandLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    QByteArray line;
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!line.isEmpty())
                lines.append(line);
            line.clear();
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The log's bytes on the line again: control characters from their <0xNN> form, one byte per character
// as the serial link sends them.
QByteArray decodePayload(const QByteArray& rendered) {
    return TLogger::parseControlChars(QString::fromUtf8(rendered)).toLatin1();
}

} // namespace

ReplayScript ReplayScript::parse(const QByteArray& log, QStringList* unusable) {
    // "15Dec2026 10:00:00.123 D message": day, month name of the locale, year, time with the locale's
    // separator, milliseconds, kind.
    static const QRegularExpression lineFormat(
        QStringLiteral(R"(^(\d{2})\D+\d{4} (\d{2})\D(\d{2})\D(\d{2})\.(\d{3}) [A-Z] (.*)$)"));
    ReplayScript script;
    const auto report = [unusable](int number, const QString& why, const QByteArray& text) {
        if (unusable)
            unusable->append(QStringLiteral("line %1: %2: %3").arg(number).arg(why, QString::fromUtf8(text)));
    };
    // Points into script.all, which may move its elements when it grows, so it is set anew after
    // each append.
    Exchange* current = nullptr;
    qint64 sentAt = 0;
    int number = 0;
    // The log starts with a byte order mark.
    const QByteArray text = log.startsWith("\xEF\xBB\xBF") ? log.mid(3) : log;
    for (QByteArray line : text.split('\n')) {
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        const bool send = line.contains(sendKey);
        const bool recv = line.contains(recvKey);
        if (!send && !recv)
            continue; // not the serial log: nothing to replay in it
        const auto m = lineFormat.match(QString::fromUtf8(line));
        if (!m.hasMatch()) {
            report(number, QStringLiteral("no time stamp"), line);
            continue;
        }
        // Milliseconds within the month: enough for a session, also across midnight.
        const qint64 at = ((((m.captured(1).toLongLong() * 24 + m.captured(2).toLongLong()) * 60 +
                             m.captured(3).toLongLong()) *
                                60 +
                            m.captured(4).toLongLong()) *
                           1000) +
                          m.captured(5).toLongLong();
        const QByteArray message = m.captured(6).toUtf8();
        if (message.startsWith(sendKey)) {
            const QList<QByteArray> command = commandLines(decodePayload(message.mid(sendKey.size())));
            if (command.isEmpty()) {
                report(number, QStringLiteral("empty command"), line);
                // Reads that follow belong to this unusable send, so they are reported instead of
                // being added to the previous command's reply.
                current = nullptr;
                continue;
            }
            script.all.append({command, {}, number});
            current = &script.all.last();
            sentAt = at;
        } else if (message.startsWith(recvKey)) {
            if (!current) {
                report(number, QStringLiteral("received before any command"), line);
                continue;
            }
            const QByteArray bytes = decodePayload(message.mid(recvKey.size()));
            if (bytes.isEmpty()) {
                report(number, QStringLiteral("nothing received"), line);
                continue;
            }
            // The day number restarts with a new month, which would make the difference negative;
            // it is raised to 0 then.
            current->reply.append({std::max<qint64>(0, at - sentAt), bytes});
        } else {
            report(number, QStringLiteral("not a serial log line"), line);
        }
    }
    // Done after the loop because an exchange keeps gaining reads until the next send. Equal
    // commands share one entry with their replies in log order; a send without reads adds an empty
    // reply.
    for (const Exchange& e : script.all)
        script.byCommand[e.command].replies.append(e.reply);
    return script;
}

ReplayScript::Match ReplayScript::take(const QByteArray& line, QList<Chunk>& reply) {
    reply.clear();
    waiting.append(line);
    const auto found = byCommand.find(waiting);
    if (found != byCommand.end()) {
        Entry& entry = found->second;
        // With two recorded replies, next runs 0, 1, 2 and the index 0, 1, 1, so the last one
        // repeats. replies has at least one element, since parse() creates an entry by appending
        // to it.
        reply = entry.replies.at(std::min(entry.next, entry.replies.size() - 1));
        if (entry.next < entry.replies.size())
            ++entry.next;
        waiting.clear();
        return Match::Complete;
    }
    for (const auto& [command, entry] : byCommand) {
        if (command.size() > waiting.size() && std::equal(waiting.begin(), waiting.end(), command.begin()))
            return Match::Partial;
    }
    // The line may start a command of its own.
    const bool retry = waiting.size() > 1;
    waiting.clear();
    // With the command [a, b] recorded, a followed by x drops a and tries x alone. The second call
    // has a single line waiting, so it cannot recurse again.
    return retry ? take(line, reply) : Match::None;
}
