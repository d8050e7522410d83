#include "Logger.h"

#include "DataFile.h"
#include "LogWriter.h"
#include "Utils.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

struct LoggerState {
    std::mutex writerLock; // guards `writer` against concurrent open/close and logging
    std::unique_ptr<TLogWriter> writer;
    std::mutex nameLock;
    QString fileName;

    ~LoggerState() {
        // Program end: stop the thread before its queue goes.
        std::lock_guard guard(writerLock);
        if (writer) {
            writer->terminate();
            writer->waitFor();
            writer.reset();
        }
    }
};

LoggerState& state() {
    static LoggerState s;
    return s;
}

TLogger::TRegisteredLogTypeList& registry() {
    // Built on first use, so modules may register during their own static initialisation.
    static TLogger::TRegisteredLogTypeList* list = [] {
        static TLogger::TRegisteredLogTypeList instance;
        return &instance;
    }();
    return *list;
}

// The logger registers its own type as part of its static initialisation.
const bool generalRegistered = [] {
    TLogger::registerLogType(LogTypes::GeneralLogging, QStringLiteral("General"), false);
    return true;
}();

void setLogFileName(const QString& name) {
    std::lock_guard guard(state().nameLock);
    state().fileName = name;
}

} // namespace

QString logFileName() {
    std::lock_guard guard(state().nameLock);
    return state().fileName;
}

// ---- registry ----

QStringList TLogger::TRegisteredLogTypeList::keys() const {
    std::shared_lock guard(lock);
    QStringList result;
    result.reserve(static_cast<qsizetype>(types.size()));
    for (const auto& [key, record] : types)
        result.append(key);
    return result;
}

TLogger::TRegisteredLogType* TLogger::TRegisteredLogTypeList::find(const QString& typeName) const {
    std::shared_lock guard(lock);
    auto it = types.find(typeName);
    return it == types.end() ? nullptr : it->second.get();
}

QString TLogger::TRegisteredLogTypeList::description(const QString& typeName) const {
    std::shared_lock guard(lock);
    auto it = types.find(typeName);
    return it == types.end() ? QString() : it->second->description;
}

int TLogger::TRegisteredLogTypeList::count() const {
    std::shared_lock guard(lock);
    return static_cast<int>(types.size());
}

void TLogger::registerLogType(const QString& typeName, const QString& typeDescription,
                              bool enabledByDefault) {
    auto& list = registry();
    std::unique_lock guard(list.lock);
    auto it = list.types.find(typeName);
    if (it != list.types.end()) {
        it->second->description = typeDescription;
        return;
    }
    list.types.emplace(typeName,
                       std::make_unique<TRegisteredLogType>(typeName, typeDescription, enabledByDefault));
}

TLogger::TRegisteredLogTypeList& TLogger::registeredLogTypes() {
    return registry();
}

bool TLogger::isEnabled(const QString& loggingType) {
    const TRegisteredLogType* record = registry().find(loggingType);
    return record && record->enabled.load(std::memory_order_relaxed);
}

void TLogger::enable(const QString& loggingType, bool enabledState) {
    auto& list = registry();
    std::unique_lock guard(list.lock);
    auto it = list.types.find(loggingType);
    if (it != list.types.end()) {
        it->second->enabled.store(enabledState);
        return;
    }
    list.types.emplace(loggingType,
                       std::make_unique<TRegisteredLogType>(loggingType, QString(), enabledState));
}

// ---- facade ----

void TLogger::open(const QString& subPath) {
    auto& s = state();
    std::lock_guard guard(s.writerLock);
    if (!s.writer)
        s.writer = std::make_unique<TLogWriter>(subPath);
}

void TLogger::close() {
    auto& s = state();
    std::unique_ptr<TLogWriter> writer;
    {
        std::lock_guard guard(s.writerLock);
        writer = std::move(s.writer);
    }
    if (writer) {
        writer->terminate();
        writer->waitFor();
    }
}

void TLogger::addEntry(char kind, const QString& message) {
    auto& s = state();
    std::lock_guard guard(s.writerLock);
    if (s.writer)
        s.writer->enqueue(kind, message);
}

void TLogger::error(const QString& str) {
    addEntry('E', str);
}

void TLogger::error(const QString& str, const std::exception& ex) {
    addEntry('E', str + QString::fromUtf8(ex.what()));
}

void TLogger::info(const QString& str) {
    addEntry('I', str);
}

void TLogger::debug(const QString& loggingType, const QString& str) {
    if (isEnabled(loggingType))
        addEntry('D', str);
}

void TLogger::debugWithControlChars(const QString& loggingType, const QString& str) {
    if (isEnabled(loggingType))
        addEntry('D', renderControlChars(str));
}

QString TLogger::renderControlChars(const QString& str) {
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(str.size());
    for (QChar c : str) {
        const char16_t u = c.unicode();
        if (u <= 0x1F || (u >= 0x7F && u <= 0x9F)) {
            out += QStringLiteral("<0x");
            out += QLatin1Char(hex[(u >> 4) & 0xF]);
            out += QLatin1Char(hex[u & 0xF]);
            out += QLatin1Char('>');
        } else {
            out += c;
        }
    }
    return out;
}

QString TLogger::parseControlChars(const QString& str) {
    QString out;
    out.reserve(str.size());
    const auto hexValue = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return int(u - u'0');
        if (u >= u'A' && u <= u'F')
            return int(u - u'A' + 10);
        if (u >= u'a' && u <= u'f')
            return int(u - u'a' + 10);
        return -1;
    };
    for (qsizetype i = 0; i < str.size(); ++i) {
        if (str[i] == u'<' && i + 5 < str.size() && str[i + 1] == u'0' && str[i + 2] == u'x' &&
            str[i + 5] == u'>') {
            const int high = hexValue(str[i + 3]);
            const int low = hexValue(str[i + 4]);
            if (high >= 0 && low >= 0) {
                out += QChar(char16_t(high * 16 + low));
                i += 5;
                continue;
            }
        }
        out += str[i];
    }
    return out;
}

// ---- writer ----

namespace {

struct LineFormat {
    std::array<QByteArray, 12> months;
    char timeSeparator = ':';

    LineFormat() {
        const QLocale locale = QLocale::system();
        for (int m = 1; m <= 12; ++m)
            months[static_cast<size_t>(m - 1)] = locale.monthName(m, QLocale::ShortFormat).toUtf8();
        // The separator that follows the hours in the locale's short time format.
        const QString fmt = locale.timeFormat(QLocale::ShortFormat);
        for (qsizetype i = 0; i + 1 < fmt.size(); ++i) {
            if ((fmt[i] == u'h' || fmt[i] == u'H') && fmt[i + 1] != u'h' && fmt[i + 1] != u'H') {
                const QChar sep = fmt[i + 1];
                if (sep.unicode() < 0x80 && !sep.isLetterOrNumber())
                    timeSeparator = static_cast<char>(sep.unicode());
                break;
            }
        }
    }
};

const LineFormat& lineFormat() {
    // Never destroyed: it is first built by the writer thread, after the logger's state, so as a static
    // it would go before that state's destructor has stopped the thread, while the thread may still be
    // formatting the last lines at program end.
    static const LineFormat* const f = new LineFormat;
    return *f;
}

void append2(QByteArray& out, int v) {
    out += static_cast<char>('0' + (v / 10) % 10);
    out += static_cast<char>('0' + v % 10);
}

void setLowestPriority() {
#if defined(Q_OS_LINUX)
    // Niceness applies per thread on Linux.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#elif defined(Q_OS_WIN)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
#endif
}

} // namespace

namespace {

// "ddMMMyyyy hh:nn:ss" for a whole second of local time.
QByteArray formatSecond(std::time_t secs) {
    const auto& fmt = lineFormat();
    std::tm local{};
#ifdef Q_OS_WIN
    localtime_s(&local, &secs);
#else
    localtime_r(&secs, &local);
#endif
    QByteArray out;
    append2(out, local.tm_mday);
    out += fmt.months[static_cast<size_t>(local.tm_mon)];
    out += QByteArray::number(local.tm_year + 1900);
    out += ' ';
    append2(out, local.tm_hour);
    out += fmt.timeSeparator;
    append2(out, local.tm_min);
    out += fmt.timeSeparator;
    append2(out, local.tm_sec);
    return out;
}

} // namespace

void TLogWriter::appendLine(QByteArray& out, const TLogEntry& entry, SecondCache& cache) {
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(entry.date.time_since_epoch());
    const auto secs = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const int ms = static_cast<int>((sinceEpoch - secs).count());
    // Consecutive lines mostly share their second; the calendar conversion is done once for it.
    const std::time_t whole = static_cast<std::time_t>(secs.count());
    if (!cache.valid || cache.second != whole) {
        cache.prefix = formatSecond(whole);
        cache.second = whole;
        cache.valid = true;
    }
    out += cache.prefix;
    out += '.';
    out += static_cast<char>('0' + ms / 100);
    append2(out, ms % 100);
    out += ' ';
    out += entry.kind;
    out += ' ';
    out += entry.message.toUtf8();
    out += "\r\n";
}

QByteArray TLogWriter::formatLine(const TLogEntry& entry) {
    SecondCache cache;
    QByteArray out;
    appendLine(out, entry, cache);
    return out;
}

TLogWriter::TLogWriter(const QString& path, qint64 maxFileBytes) : subPath(path), maxBytes(maxFileBytes) {
    openLogFile();
    thread = std::thread([this] { execute(); });
}

TLogWriter::~TLogWriter() {
    terminate();
    waitFor();
    fileOpen = false;
    logFile.close();
}

void TLogWriter::openLogFile() {
    const TDataFolder folder(getAppDataPath(subPath));
    const QString name = folder.filePath(QStringLiteral("diagnostic.log"));
    setLogFileName(name);
    logPath = name;

    // Opened without truncation first: the file is only emptied once we hold it. A link planted at the
    // name or a folder others can change leaves the program without a log; the reason goes to stderr,
    // the log being what failed.
    QString error;
    if (!folder.openFile(QStringLiteral("diagnostic.log"), QIODevice::ReadWrite | QIODevice::Unbuffered,
                         logFile, error)) {
        qWarning("Logger: %s", qUtf8Printable(error));
        return;
    }
    // A log left larger by an older version is started afresh.
    const bool append = logFile.size() < maxBytes;
#ifdef Q_OS_UNIX
    // Deny other writers: a second program holding the lock means we run without a log.
    if (flock(logFile.handle(), LOCK_EX | LOCK_NB) != 0) {
        logFile.close();
        return;
    }
#endif
    if ((!append && !logFile.resize(0)) || !logFile.seek(logFile.size())) {
        logFile.close();
        return;
    }
    if (logFile.pos() == 0) {
        if (logFile.write("\xEF\xBB\xBF", 3) != 3) {
            logFile.close();
            return;
        }
    }
    fileOpen = true;
}

void TLogWriter::rotate() {
    const std::filesystem::path current(logPath.toStdU16String());
    std::filesystem::path previous = current;
    previous += ".1";
#ifdef Q_OS_WIN
    logFile.close(); // an open file cannot be renamed there
#endif
    // rename replaces the older generation in one step, and a link planted under its name is replaced
    // itself, never followed.
    std::error_code failed;
    std::filesystem::rename(current, previous, failed);
    logFile.close();
    fileOpen = false;
    openLogFile();
    // Not renamed (a folder under the previous generation's name, say): this file starts afresh instead.
    if (failed && fileOpen &&
        (!logFile.resize(0) || !logFile.seek(0) || logFile.write("\xEF\xBB\xBF", 3) != 3)) {
        logFile.close();
        fileOpen = false;
    }
}

bool TLogQueue::push(TLogEntry entry) {
    if (chars + entry.message.size() > limit) {
        ++dropped;
        return false;
    }
    chars += entry.message.size();
    entries.push_back(std::move(entry));
    return true;
}

TLogQueue::TBatch TLogQueue::take() {
    TBatch batch{std::exchange(entries, {}), std::exchange(dropped, 0)};
    chars = 0;
    return batch;
}

TLogEntry TLogQueue::droppedNote(qint64 dropped) {
    return {
        std::chrono::system_clock::now(), 'E',
        QStringLiteral("Logger: %1 lines were dropped; the log could not keep up with them.").arg(dropped)};
}

void TLogWriter::enqueue(char kind, const QString& message) {
    {
        std::lock_guard guard(queueLock);
        if (!logQueue.push(TLogEntry{std::chrono::system_clock::now(), kind, message}))
            return; // the writer has its hands full already
        signalled = true;
    }
    newLogEvent.notify_one();
}

void TLogWriter::terminate() {
    {
        std::lock_guard guard(queueLock);
        signalled = true;
        terminated = true;
    }
    newLogEvent.notify_one();
}

void TLogWriter::waitFor() {
    if (thread.joinable())
        thread.join();
}

void TLogWriter::execute() {
    setLowestPriority();
#ifdef Q_OS_LINUX
    pthread_setname_np(pthread_self(), "LogWriter");
#endif
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock guard(queueLock);
            // The flag is set under the lock before the notification, so no signal is lost and the
            // thread needs no time-out: an idle program's writer does not wake at all.
            newLogEvent.wait(guard, [this] { return signalled; });
            signalled = false;
            stopping = terminated;
        }
        // Lines queued before close, such as the program's last one, are still written: close takes
        // the writer away before terminating it, so nothing is queued after the flag is seen.
        writeQueuedEntries();
        if (stopping)
            return;
    }
}

void TLogWriter::writeQueuedEntries() {
    // Take the batch under the lock but write it outside, so callers never wait for the disk. Only
    // this thread writes, so the file keeps the queue's order.
    TLogQueue::TBatch batch;
    {
        std::lock_guard guard(queueLock);
        batch = logQueue.take();
    }
    if (!fileOpen)
        return; // entries are released unwritten
    if (batch.dropped > 0)
        batch.entries.push_back(TLogQueue::droppedNote(batch.dropped));
    QByteArray line;
    for (const TLogEntry& entry : batch.entries) {
        line.clear(); // keeps its capacity
        appendLine(line, entry, secondCache);
        if (logFile.pos() + line.size() > maxBytes) {
            rotate();
            if (!fileOpen)
                return;
            // A line longer than a whole file keeps its start, cut at a character's boundary.
            const qint64 room = maxBytes - logFile.pos() - 2;
            if (line.size() > room + 2) {
                qsizetype keep = qsizetype(std::max<qint64>(room, 0));
                while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80)
                    --keep;
                line.truncate(keep);
                line += "\r\n";
            }
        }
        // One write per line, straight to the file: the log is complete up to the last line written
        // if the program stops abnormally. A short write (disk full) is ignored; later lines are
        // still attempted.
        logFile.write(line);
    }
}
