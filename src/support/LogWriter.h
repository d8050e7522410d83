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

class TLogWriter {
public:
    explicit TLogWriter(const QString& subPath);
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
    void execute();
    void writeQueuedEntries();

    std::deque<TLogEntry> logQueue;
    std::mutex queueLock;
    std::condition_variable newLogEvent;
    bool signalled = false;  // the event's state, under queueLock
    bool terminated = false; // under queueLock
    QFile logFile;
    QString subPath;
    bool fileOpen = false;
    SecondCache secondCache; // the writer thread's own
    std::thread thread;
};
