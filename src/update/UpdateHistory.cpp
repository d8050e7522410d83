#include "UpdateHistory.h"

#include "DataFile.h"
#include "Logger.h"
#include "UpdateCheck.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <iterator>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

const QString TUpdateHistory::resultRunning = QStringLiteral("running");
const QString TUpdateHistory::resultSucceeded = QStringLiteral("succeeded");
const QString TUpdateHistory::resultFailed = QStringLiteral("failed");
const QString TUpdateHistory::resultInterrupted = QStringLiteral("interrupted");
const QString TUpdateHistory::stageLoaderCommand = QStringLiteral("loader-command");
const QString TUpdateHistory::stageTransferred = QStringLiteral("transferred");
const QString TUpdateHistory::stageOver = QStringLiteral("over");

namespace {

void logError(const QString& what, const QString& detail) {
    TLogger::error(QStringLiteral("Update history: ") + what +
                   (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
}

// The first schema: what an attempt was, without the details of the flash.
const char* const schemaVersion1 = "CREATE TABLE attempts ("
                                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                   " started_utc TEXT NOT NULL,"
                                   " serial_number TEXT NOT NULL DEFAULT '',"
                                   " file_name TEXT NOT NULL DEFAULT '',"
                                   " result TEXT NOT NULL,"
                                   " message TEXT NOT NULL DEFAULT '')";

// Version 2: the microphone's product and versions, the file's digest, the session's end and the
// process that wrote a running row (so another program's live row is told from an abandoned one).
const char* const migration1To2[] = {
    "ALTER TABLE attempts ADD COLUMN product TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE attempts ADD COLUMN version_before TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE attempts ADD COLUMN version_after TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE attempts ADD COLUMN file_sha256 TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE attempts ADD COLUMN session_state INTEGER",
    "ALTER TABLE attempts ADD COLUMN duration_ms INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE attempts ADD COLUMN bytes_sent INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE attempts ADD COLUMN settings_restored TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE attempts ADD COLUMN writer_pid INTEGER",
    "ALTER TABLE attempts ADD COLUMN writer_start TEXT NOT NULL DEFAULT ''",
    "CREATE INDEX attempts_serial ON attempts(serial_number)",
};

const char* const migration2To3 = "ALTER TABLE attempts ADD COLUMN sum_checked INTEGER NOT NULL DEFAULT 0";

// Version 4: what the microphone must come back with (the file's version, its settings), kept from
// before the load command, and how far the attempt got, so that a later program can finish one whose
// program ended after the transfer.
const char* const migration3To4[] = {
    "ALTER TABLE attempts ADD COLUMN expected_version TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE attempts ADD COLUMN kept_settings TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE attempts ADD COLUMN stage TEXT NOT NULL DEFAULT ''",
};

// Tells a process from a later one that got the same id: the boot and the process's start time.
// Empty where the system does not say.
QString processStart(qint64 pid) {
#ifdef Q_OS_LINUX
    QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!boot.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold spaces; the fields after it are plain. The start time is
    // the 22nd field, the 20th after the name.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return {};
    return QString::fromLatin1(boot.readAll().trimmed()) + QLatin1Char('/') +
           QString::fromLatin1(fields.at(19));
#else
    Q_UNUSED(pid);
    return {};
#endif
}

bool processAlive(qint64 pid, const QString& start) {
    if (pid <= 0)
        return false;
#ifdef Q_OS_UNIX
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    return start.isEmpty() || processStart(pid) == start;
#else
    // Without a way to look at other processes only our own rows count as live.
    return pid == QCoreApplication::applicationPid();
#endif
}

std::atomic<quint64> connectionCounter{0};

// One connection to the database for one call, ending with the call. Sets the database up on first use
// and brings an older schema up to date.
class TConnection {
public:
    explicit TConnection(const QString& path)
        : name(QStringLiteral("padmist-history-%1").arg(connectionCounter.fetch_add(1))) {
        const QFileInfo info(path);
        QDir().mkpath(info.absolutePath());
        // SQLite opens the database and its journals by name and follows links: a link planted at any
        // of them (a dangling one made a new database at its target) is refused before SQLite sees it.
        const TDataFolder folder(info.absolutePath());
        QString refused;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            bool exists = false;
            if (!folder.checkRegular(info.fileName() + QLatin1String(suffix), exists, refused))
                break;
        }
        // Private like the other data files: SQLite would create it with 0644, and its journals take
        // the database's permissions. One left readable by an earlier version is made private too.
        QFile file;
        if (refused.isEmpty() && folder.openFile(info.fileName(), QIODevice::ReadWrite, file, refused))
            file.close();
        if (!refused.isEmpty()) {
            failure = refused;
            logError(QStringLiteral("cannot open \"") + path + QLatin1Char('"'), refused);
            return;
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            failure = QStringLiteral("the SQLite driver is missing");
            logError(failure, QString());
            return;
        }
        db.setDatabaseName(path);
        // Another program may be writing: wait for it rather than fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            failure =
                QStringLiteral("cannot open \"") + path + QStringLiteral("\": ") + db.lastError().text();
            logError(QStringLiteral("cannot open \"") + path + QLatin1Char('"'), db.lastError().text());
            return;
        }
        ready = prepare();
        if (!ready && failure.isEmpty())
            failure =
                QStringLiteral("\"") + path + QStringLiteral("\" is not an update history that can be read");
    }
    ~TConnection() {
        if (db.isOpen())
            db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    bool ok() const { return ready; }
    // Why the database cannot be used; empty when it can.
    const QString& problem() const { return failure; }
    QSqlDatabase& database() { return db; }

    bool exec(const QString& sql) {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        failure = q.lastError().text();
        logError(sql.section(QLatin1Char(' '), 0, 2), q.lastError().text());
        return false;
    }

    int userVersion() {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

private:
    bool prepare() {
        // Readers never wait for a writer, and a crash mid-write leaves the last committed state.
        QSqlQuery wal(db);
        if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            logError(QStringLiteral("WAL journal mode"), wal.lastError().text());
        wal.finish();
        const int version = userVersion();
        if (version < 0) {
            // Not a database (a damaged or foreign file), or one locked for longer than we wait.
            failure = db.lastError().text();
            return false;
        }
        if (version == TUpdateHistory::schemaVersion)
            return true;
        // IMMEDIATE: two programs starting together must not both migrate.
        if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
            return false;
        const bool done = migrate();
        if (!exec(done ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")))
            return false;
        return done;
    }

    bool migrate() {
        int version = userVersion();
        // A new file is made at the first version and brought up like any other; only a file that
        // was there before is worth a log line.
        const int found = version;
        if (version < 0)
            return false;
        if (version > TUpdateHistory::schemaVersion) {
            // A newer program's file: it only adds, so what this one reads and writes is there.
            return true;
        }
        if (version == 0) {
            if (!exec(QString::fromLatin1(schemaVersion1)) ||
                !exec(QStringLiteral("PRAGMA user_version = 1")))
                return false;
            version = 1;
        }
        const auto step = [&](const std::vector<const char*>& statements, int to) {
            for (const char* statement : statements)
                if (!exec(QString::fromLatin1(statement)))
                    return false;
            if (!exec(QStringLiteral("PRAGMA user_version = %1").arg(to)))
                return false;
            if (found > 0)
                TLogger::info(QStringLiteral("Update history: schema brought to version %1").arg(to));
            version = to;
            return true;
        };
        if (version == 1 && !step({std::begin(migration1To2), std::end(migration1To2)}, 2))
            return false;
        if (version == 2 && !step({migration2To3}, 3))
            return false;
        if (version == 3 && !step({std::begin(migration3To4), std::end(migration3To4)}, 4))
            return false;
        return true;
    }

    QString name;
    QSqlDatabase db;
    bool ready = false;
    QString failure;
};

// A null QString binds as NULL; the text columns hold '' for "not known".
QVariant textValue(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

bool run(QSqlQuery& q, const char* what) {
    if (q.exec())
        return true;
    logError(QString::fromLatin1(what), q.lastError().text());
    return false;
}

} // namespace

TUpdateHistory::TUpdateHistory(QString path) : databasePath(std::move(path)) {
    if (databasePath.isEmpty())
        databasePath = defaultPath();
}

QString TUpdateHistory::defaultPath() {
    return TUpdateCheck::dataFolder() + QStringLiteral("history.sqlite");
}

QString TUpdateHistory::fileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

qint64 TUpdateHistory::beginAttempt(const TAttemptStart& start) {
    const QString digest = fileSha256(start.filePath);
    if (digest.isEmpty())
        logError(QStringLiteral("cannot read \"") + start.filePath + QLatin1Char('"'), QString());
    TConnection c(databasePath);
    if (!c.ok())
        return -1;
    const qint64 pid = QCoreApplication::applicationPid();
    QSqlQuery q(c.database());
    q.prepare(
        QStringLiteral("INSERT INTO attempts (started_utc, serial_number, product, version_before, "
                       "file_name, file_sha256, result, writer_pid, writer_start, sum_checked,"
                       " expected_version, kept_settings) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDateTime started = start.started.isValid() ? start.started : QDateTime::currentDateTimeUtc();
    q.addBindValue(started.toUTC().toString(Qt::ISODateWithMs));
    q.addBindValue(textValue(start.serialNumber));
    q.addBindValue(textValue(start.product));
    q.addBindValue(textValue(start.versionBefore));
    q.addBindValue(textValue(QFileInfo(start.filePath).fileName()));
    q.addBindValue(textValue(digest));
    q.addBindValue(resultRunning);
    q.addBindValue(pid);
    q.addBindValue(textValue(processStart(pid)));
    q.addBindValue(start.sumChecked ? 1 : 0);
    q.addBindValue(textValue(start.expectedVersion));
    q.addBindValue(textValue(start.keptSettings));
    if (!run(q, "writing an attempt"))
        return -1;
    return q.lastInsertId().toLongLong();
}

void TUpdateHistory::completeAttempt(qint64 id, const TAttemptEnd& end) {
    if (id < 0)
        return;
    TConnection c(databasePath);
    if (!c.ok())
        return;
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral(
        "UPDATE attempts SET result = ?, session_state = ?, message = ?,"
        " version_after = COALESCE(NULLIF(?, ''), version_after), duration_ms = ?, bytes_sent = ?,"
        " settings_restored = COALESCE(NULLIF(?, ''), settings_restored), stage = COALESCE(?, stage)"
        " WHERE id = ?"));
    q.addBindValue(textValue(end.result));
    q.addBindValue(end.sessionState >= 0 ? QVariant(end.sessionState) : QVariant(QMetaType(QMetaType::Int)));
    q.addBindValue(textValue(end.message));
    q.addBindValue(textValue(end.versionAfter));
    q.addBindValue(end.durationMs);
    q.addBindValue(end.bytesSent);
    q.addBindValue(textValue(end.settingsRestored));
    q.addBindValue(end.over ? QVariant(stageOver) : QVariant(QMetaType(QMetaType::QString)));
    q.addBindValue(id);
    run(q, "completing an attempt");
}

void TUpdateHistory::setVersionAfter(qint64 id, const QString& version) {
    if (id < 0 || version.isEmpty())
        return;
    TConnection c(databasePath);
    if (!c.ok())
        return;
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral("UPDATE attempts SET version_after = ? WHERE id = ?"));
    q.addBindValue(textValue(version));
    q.addBindValue(id);
    run(q, "writing the version after an attempt");
}

void TUpdateHistory::setSettingsRestored(qint64 id, const QString& text) {
    if (id < 0 || text.isEmpty())
        return;
    TConnection c(databasePath);
    if (!c.ok())
        return;
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral("UPDATE attempts SET settings_restored = ? WHERE id = ?"));
    q.addBindValue(text);
    q.addBindValue(id);
    run(q, "writing the settings restored after an attempt");
}

void TUpdateHistory::setStage(qint64 id, const QString& stage) {
    if (id < 0)
        return;
    TConnection c(databasePath);
    if (!c.ok())
        return;
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral("UPDATE attempts SET stage = ? WHERE id = ?"));
    q.addBindValue(textValue(stage));
    q.addBindValue(id);
    run(q, "writing how far an attempt got");
}

std::vector<TUnfinishedAttempt> TUpdateHistory::unfinished(const QString& serialNumber) {
    std::vector<TUnfinishedAttempt> out;
    if (serialNumber.isEmpty())
        return out;
    markInterrupted();
    TConnection c(databasePath);
    if (!c.ok())
        return out;
    QSqlQuery q(c.database());
    q.prepare(
        QStringLiteral("SELECT id, stage, result, expected_version, kept_settings, file_name FROM attempts"
                       " WHERE serial_number = ? AND result != ? AND stage IN (?, ?) ORDER BY id DESC"));
    q.addBindValue(serialNumber);
    q.addBindValue(resultRunning);
    q.addBindValue(stageLoaderCommand);
    q.addBindValue(stageTransferred);
    if (!run(q, "reading unfinished attempts"))
        return out;
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
    return out;
}

void TUpdateHistory::finishLater(qint64 id, const QString& result, const QString& message,
                                 const QString& versionAfter, const QString& settingsRestored) {
    if (id < 0)
        return;
    TConnection c(databasePath);
    if (!c.ok())
        return;
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral(
        "UPDATE attempts SET result = COALESCE(NULLIF(?, ''), result), message = COALESCE(NULLIF(?, ''), "
        "message),"
        " version_after = COALESCE(NULLIF(?, ''), version_after),"
        " settings_restored = COALESCE(NULLIF(?, ''), settings_restored), stage = ? WHERE id = ?"));
    q.addBindValue(textValue(result));
    q.addBindValue(textValue(message));
    q.addBindValue(textValue(versionAfter));
    q.addBindValue(textValue(settingsRestored));
    q.addBindValue(stageOver);
    q.addBindValue(id);
    run(q, "finishing an attempt later");
}

int TUpdateHistory::markInterrupted() {
    TConnection c(databasePath);
    if (!c.ok())
        return 0;
    std::vector<qint64> abandoned;
    {
        QSqlQuery q(c.database());
        q.prepare(QStringLiteral("SELECT id, writer_pid, writer_start FROM attempts WHERE result = ?"));
        q.addBindValue(resultRunning);
        if (!run(q, "reading running attempts"))
            return 0;
        while (q.next()) {
            if (!processAlive(q.value(1).isNull() ? 0 : q.value(1).toLongLong(), q.value(2).toString()))
                abandoned.push_back(q.value(0).toLongLong());
        }
    }
    int marked = 0;
    for (const qint64 id : abandoned) {
        QSqlQuery q(c.database());
        // Only if still running: its program may have completed it since.
        q.prepare(QStringLiteral("UPDATE attempts SET result = ? WHERE id = ? AND result = ?"));
        q.addBindValue(resultInterrupted);
        q.addBindValue(id);
        q.addBindValue(resultRunning);
        if (run(q, "marking an attempt interrupted"))
            marked += q.numRowsAffected() > 0 ? 1 : 0;
    }
    if (marked > 0)
        TLogger::info(QStringLiteral("Update history: %1 attempt(s) marked interrupted").arg(marked));
    return marked;
}

std::vector<THistoryRow> TUpdateHistory::rows(const QString& serialNumber, QString* problem) const {
    std::vector<THistoryRow> out;
    TConnection c(databasePath);
    if (!c.ok()) {
        if (problem)
            *problem = c.problem().isEmpty() ? QStringLiteral("cannot be read") : c.problem();
        return out;
    }
    QSqlQuery q(c.database());
    QString sql = QStringLiteral(
        "SELECT id, started_utc, serial_number, product, version_before, version_after, file_name, "
        "file_sha256,"
        " result, session_state, message, duration_ms, bytes_sent, settings_restored, sum_checked,"
        " expected_version, kept_settings, stage FROM attempts");
    if (!serialNumber.isEmpty())
        sql += QStringLiteral(" WHERE serial_number = ?");
    q.prepare(sql + QStringLiteral(" ORDER BY id DESC"));
    if (!serialNumber.isEmpty())
        q.addBindValue(serialNumber);
    if (!run(q, "reading attempts")) {
        if (problem)
            *problem = q.lastError().text();
        return out;
    }
    while (q.next()) {
        THistoryRow r;
        r.id = q.value(0).toLongLong();
        r.startedUtc = q.value(1).toString();
        r.serialNumber = q.value(2).toString();
        r.product = q.value(3).toString();
        r.versionBefore = q.value(4).toString();
        r.versionAfter = q.value(5).toString();
        r.fileName = q.value(6).toString();
        r.fileSha256 = q.value(7).toString();
        r.result = q.value(8).toString();
        r.sessionState = q.value(9).isNull() ? -1 : q.value(9).toInt();
        r.message = q.value(10).toString();
        r.durationMs = q.value(11).toLongLong();
        r.bytesSent = q.value(12).toLongLong();
        r.settingsRestored = q.value(13).toString();
        r.sumChecked = q.value(14).toInt() != 0;
        r.expectedVersion = q.value(15).toString();
        r.keptSettings = q.value(16).toString();
        r.stage = q.value(17).toString();
        out.push_back(r);
    }
    return out;
}

QString TUpdateHistory::csvField(const QString& text) {
    // A spreadsheet runs a cell that starts with one of these as a formula, and the text comes from a
    // microphone or a file name: a single quote in front makes it plain text. Minus signs included: no
    // numeric column is ever negative (session_state -1 is written empty), so a leading minus only ever
    // comes from such text, and "-5" shown as text there loses nothing.
    const bool formula = !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
    // RFC 4180: a field with a separator, a quote or a line break goes in quotes, its quotes doubled.
    // Leading or trailing blanks are quoted too, so that readers which trim keep them.
    const bool quote = formula || text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
                       (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString inner = formula ? QLatin1Char('\'') + text : text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QStringList TUpdateHistory::csvHeader() {
    return {
        QStringLiteral("started_utc"),       QStringLiteral("serial_number"), QStringLiteral("product"),
        QStringLiteral("version_before"),    QStringLiteral("version_after"), QStringLiteral("file_name"),
        QStringLiteral("file_sha256"),       QStringLiteral("result"),        QStringLiteral("session_state"),
        QStringLiteral("message"),           QStringLiteral("duration_ms"),   QStringLiteral("bytes_sent"),
        QStringLiteral("settings_restored"), QStringLiteral("sum_checked")};
}

QStringList TUpdateHistory::csvFields(const THistoryRow& r) {
    return {r.startedUtc,
            r.serialNumber,
            r.product,
            r.versionBefore,
            r.versionAfter,
            r.fileName,
            r.fileSha256,
            r.result,
            r.sessionState >= 0 ? QString::number(r.sessionState) : QString(),
            r.message,
            QString::number(r.durationMs),
            QString::number(r.bytesSent),
            r.settingsRestored,
            r.sumChecked ? QStringLiteral("1") : QStringLiteral("0")};
}

bool TUpdateHistory::writeCsv(const std::vector<THistoryRow>& rows, const QString& path, QString* problem) {
    const auto line = [](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted.append(csvField(f));
        return (quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
    };
    // The user chooses where; a link at that name is still not written through.
    TAtomicFile file(path);
    bool ok = file.open();
    if (ok) {
        file.write(line(csvHeader()));
        for (const THistoryRow& r : rows)
            file.write(line(csvFields(r)));
        ok = file.commit();
    }
    if (!ok) {
        const QString reason = file.errorString();
        logError(QStringLiteral("cannot write \"") + path + QLatin1Char('"'), reason);
        if (problem)
            *problem = reason;
    }
    return ok;
}

bool TUpdateHistory::exportCsv(const QString& path, const QString& serialNumber, QString* problem) const {
    return writeCsv(rows(serialNumber), path, problem);
}
