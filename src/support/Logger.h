#pragma once
// The program's one diagnostic channel. Every operation may be called from any thread; callers only
// queue entries, a background writer appends them to "diagnostic.log" in the per-user data folder.

#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

class TLogger {
public:
    TLogger() = delete;

    class TRegisteredLogType {
    public:
        TRegisteredLogType(QString typeName, QString description, bool state)
            : name(std::move(typeName)), description(std::move(description)), enabled(state) {}
        const QString name;
        // Written only under the registry's lock; read it through TRegisteredLogTypeList::description.
        QString description;
        // Atomic so the options dialog may flip it while other threads log.
        std::atomic<bool> enabled;
    };

    // The registry of log types. Records are never removed while the program runs, so a pointer to a
    // record stays valid; the map itself is guarded by a reader/writer lock because `enable` may add a
    // record while other threads look keys up.
    class TRegisteredLogTypeList {
    public:
        // Keys in no particular order; sort them when an order matters.
        QStringList keys() const;
        // The record for a key, or nullptr. The pointer stays valid until program end.
        TRegisteredLogType* find(const QString& typeName) const;
        QString description(const QString& typeName) const;
        int count() const;

    private:
        friend class TLogger;
        mutable std::shared_mutex lock;
        std::unordered_map<QString, std::unique_ptr<TRegisteredLogType>> types;
    };

    static void open(const QString& subPath);
    static void close();

    static void registerLogType(const QString& typeName, const QString& typeDescription,
                                bool enabledByDefault);
    static TRegisteredLogTypeList& registeredLogTypes();
    static bool isEnabled(const QString& loggingType);
    static void enable(const QString& loggingType, bool state);

    static void error(const QString& str);
    // Str is followed by the exception's message with nothing in between; callers end Str with ": ".
    static void error(const QString& str, const std::exception& ex);
    static void info(const QString& str);
    static void debug(const QString& loggingType, const QString& str);
    static void debugWithControlChars(const QString& loggingType, const QString& str);

    // Control characters (category Cc) shown as <0xNN>; everything else unchanged.
    static QString renderControlChars(const QString& str);
    // The reverse, for reading a log back: every <0xNN> becomes the character NN.
    static QString parseControlChars(const QString& str);

private:
    static void addEntry(char kind, const QString& message);
};

// Full path of the log file, composed when the writer opens it (also when opening failed); empty
// before the first open.
QString logFileName();

namespace LogTypes {
inline const QString GeneralLogging = QStringLiteral("GeneralLogging");
}
