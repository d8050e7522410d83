#pragma once
// The logger's background writer. Internal to the support layer; exposed for the logger's tests.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

struct TLogEntry {
    std::chrono::system_clock::time_point date; // taken when the entry is queued
    char kind;                                  // 'I', 'E' or 'D'
    QString message;
};

// The lines waiting for the writer thread, at most a limit of message text. The writer runs at the lowest
// priority; on a busy machine a flood of debug lines (a microphone sending noise with serial logging on)
// outran it and the queue took the program's memory. Lines beyond the limit are counted, not kept. Not
// locked itself: the writer holds its lock around it.
class TLogQueue {
public:
    static constexpr qsizetype defaultLimitChars = 1024 * 1024; // some 10,000 ordinary lines
    explicit TLogQueue(qsizetype limitChars = defaultLimitChars) : limit(limitChars) {}

    // False when the line did not fit and was dropped.
    bool push(TLogEntry entry);
    struct TBatch {
        std::deque<TLogEntry> entries;
        qint64 dropped = 0; // lines refused since the last take; the note about them follows `entries`
    };
    // Everything queued and the count of dropped lines; the queue starts empty again.
    TBatch take();
    // The line that stands in the log for `dropped` lines that were not kept.
    static TLogEntry droppedNote(qint64 dropped);

private:
    std::deque<TLogEntry> entries;
    qsizetype chars = 0;
    qint64 dropped = 0;
    qsizetype limit;
};

class TLogWriter {
public:
    // Bytes one log file may hold (10,000 KiB, not 10 MiB); past them it becomes the previous
    // generation, "diagnostic.log.1", and a fresh file starts, so the two never hold more than twice that.
    static constexpr qint64 defaultMaxBytes = 10000LL * 1024;

    explicit TLogWriter(const QString& subPath, qint64 maxBytes = defaultMaxBytes);
    ~TLogWriter();
    TLogWriter(const TLogWriter&) = delete;
    TLogWriter& operator=(const TLogWriter&) = delete;

    void enqueue(char kind, const QString& message);
    // Wakes the thread and asks it to end; it leaves without writing what is still queued.
    void terminate();
    void waitFor();

    bool isFileOpen() const { return fileOpen; }
    QString fileName() const { return logFile.fileName(); }

    // "ddMMMyyyy hh:nn:ss.zzz K message\r\n" in UTF-8; exposed for tests.
    static QByteArray formatLine(const TLogEntry& entry);

private:
    struct SecondCache {
        bool valid = false;
        std::time_t second = 0;
        QByteArray prefix;
    };
    static void appendLine(QByteArray& out, const TLogEntry& entry, SecondCache& cache);

    void openLogFile();
    // Renames the full log to the previous generation's name and opens a fresh one.
    void rotate();
    void execute();
    void writeQueuedEntries();

    TLogQueue logQueue; // under queueLock
    std::mutex queueLock;
    std::condition_variable newLogEvent;
    bool signalled = false;  // the event's state, under queueLock
    bool terminated = false; // under queueLock
    QFile logFile;
    // The log's path: a file opened by its descriptor does not keep its name.
    QString logPath;
    QString subPath;
    qint64 maxBytes;
    bool fileOpen = false;
    SecondCache secondCache; // the writer thread's own
    std::thread thread;
};
