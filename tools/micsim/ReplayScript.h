#pragma once
// A microphone recorded in the program's diagnostic log (with "Serial Communications" logging on): each
// command the program sent ("Serial Send: ...") and the bytes that came back before the next command
// ("Serial Recv: ...", one line per read), with their delays from the log's time stamps. The simulator
// in --replay mode answers a command with the recorded reads of the same command, in the order the log
// has them; once they are used up the last one is repeated (polling goes on past the end of the log).
// A command the log never saw gets no answer.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

class ReplayScript {
public:
    struct Chunk {
        qint64 delayMs = 0; // after the command was sent
        QByteArray bytes;
    };
    struct Exchange {
        QList<QByteArray> command; // the command's lines, without line ends
        QList<Chunk> reply;
        int logLine = 0; // 1-based line of the Send
    };

    // Reads a diagnostic log. Lines of the serial log that cannot be used go to unusable, each as
    // "line N: why: text".
    static ReplayScript parse(const QByteArray& log, QStringList* unusable = nullptr);

    const QList<Exchange>& exchanges() const { return all; }

    enum class Match { Complete, Partial, None };
    // Feeds one line the simulator received. Complete: reply holds the recorded reads of the command
    // that the lines received so far make up (possibly none); Partial: a recorded command starts with
    // them, more lines are awaited; None: no recorded command does, and the lines are dropped.
    Match take(const QByteArray& line, QList<Chunk>& reply);
    // The lines of a partial command received so far.
    const QList<QByteArray>& pending() const { return waiting; }

private:
    struct Entry {
        QList<QList<Chunk>> replies;
        qsizetype next = 0;
    };
    QList<Exchange> all;
    std::map<QList<QByteArray>, Entry> byCommand;
    QList<QByteArray> waiting;
};
