// The update history's database: the older schema brought up to date with its rows, the life of a row
// (running, completed, interrupted), rows of live processes left alone, CSV as spreadsheets read it, and
// a database that cannot be written never in the way.
#include "UpdateHistory.h"

#include "PlantedLink.h"
#include "TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// SHA-256 of "abc" (FIPS 180-2, appendix B.1).
const QString abcSha256 = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

// Raw SQL on the file, beside the class under test, on a connection of the test's own.
class TRawDb {
public:
    // The connection is registered under one fixed name, so two TRawDb objects must not be alive
    // at once. The tests that need the file twice therefore keep each object in a block of its
    // own.
    explicit TRawDb(const QString& path) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~TRawDb() {
        db.close();
        // The member handle has to let go before removeDatabase(), because Qt warns that a
        // connection is still in use while a QSqlDatabase or query refers to it. The queries in
        // exec() and value() are locals and are gone by now.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    void exec(const QString& sql) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // Returns the first column of the first row. A statement that fails or yields no row fails the
    // test, but the call still returns, with an invalid QVariant that turns into 0 or an empty
    // string at the caller.
    QVariant value(const QString& sql) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0);
    }

private:
    const QString name = QStringLiteral("test-raw");
    QSqlDatabase db;
};

// RFC 4180 reader for the exported files: quoted fields with doubled quotes and line breaks inside.
std::vector<QStringList> parseCsv(const QString& text) {
    // A character-by-character reader with one flag for being inside quotes. Outside quotes a
    // record closes at CRLF and nowhere else: a lone CR or LF there is taken as part of the field,
    // so an export with bare LF line ends would not split into records and would fail the check at
    // the end.
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The doubled quote has to be tested before the closing one, or the first of the pair
            // would end the field. For "say ""hi""" the pairs give one quote each and the last
            // quote closes, leaving say "hi".
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record.append(field);
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            // The last field of a record has no comma after it, so it is added here. An empty
            // field counts too: a line of two commas gives three empty fields.
            record.append(field);
            field.clear();
            records.push_back(record);
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Anything read after the last CRLF is still in field or record here and was never pushed, so
    // it would be missing from the result. The check makes that loud instead of silent.
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "the file ends in CRLF";
    return records;
}

// Gives each test a fresh folder with a firmware file whose content is "abc", so that the hash
// stored in a row can be compared with the published one in abcSha256. No database is made here;
// what stands at dbPath() is up to the test.
class UpdateHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        firmware = dir.filePath(QStringLiteral("5081_T_AB_1_23.bin.uld"));
        QFile f(firmware);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes reach the disk when f is destroyed at the end of SetUp(), which is before the
        // test body has the file hashed.
        f.write("abc");
    }

    QString dbPath() const { return dir.filePath(QStringLiteral("history.sqlite")); }

    // Leaves the start time as TAttemptStart has it; a test that compares the stored time sets it
    // itself. The path points at a real file, since beginAttempt() stores its name and its hash.
    TAttemptStart attempt(const QString& serial) const {
        TAttemptStart a;
        a.serialNumber = serial;
        a.product = QStringLiteral("PID_5081");
        a.versionBefore = QStringLiteral("1.20");
        a.filePath = firmware;
        return a;
    }

    // Declared here so that it exists before a test body creates a TUpdateHistory without a path,
    // whose file is expected below home.path().
    ScopedDataHome home;
    QTemporaryDir dir;
    QString firmware;
};

TEST_F(UpdateHistoryTest, AVersion1FileIsMigratedAndKeepsItsRows) {
    {
        // Builds the old file by hand. The block closes this connection before the class under
        // test opens the file, and frees the connection name for the second TRawDb further down.
        TRawDb raw(dbPath());
        raw.exec(QStringLiteral(
            "CREATE TABLE attempts (id INTEGER PRIMARY KEY AUTOINCREMENT, started_utc TEXT NOT "
            "NULL, serial_number TEXT NOT NULL DEFAULT '', file_name TEXT NOT NULL DEFAULT '', "
            "result TEXT NOT NULL, message TEXT NOT NULL DEFAULT '')"));
        raw.exec(QStringLiteral(
            "INSERT INTO attempts (started_utc, serial_number, file_name, result, message) VALUES "
            "('2025-03-01T08:00:00.000Z', 'HLOLD1', '5081_T_AB_1_20.bin.uld', 'succeeded', "
            "'The microphone has been successfully updated.')"));
        raw.exec(QStringLiteral("INSERT INTO attempts (started_utc, serial_number, file_name, result) VALUES "
                                "('2025-03-02T09:30:00.000Z', 'HLOLD2', '5081T.BIN.uld', 'running')"));
        // SQLite leaves user_version at 0 in a new file, so the number has to be written for the
        // file to state that it has the version 1 schema.
        raw.exec(QStringLiteral("PRAGMA user_version = 1"));
    }
    TUpdateHistory history(dbPath());
    std::vector<THistoryRow> rows = history.rows();
    ASSERT_EQ(rows.size(), 2u);
    // rows() lists the newest first, so the row inserted first, HLOLD1, is at index 1 and HLOLD2
    // at index 0.
    EXPECT_EQ(rows[1].serialNumber, QStringLiteral("HLOLD1"));
    EXPECT_EQ(rows[1].startedUtc, QStringLiteral("2025-03-01T08:00:00.000Z"));
    EXPECT_EQ(rows[1].fileName, QStringLiteral("5081_T_AB_1_20.bin.uld"));
    EXPECT_EQ(rows[1].result, QStringLiteral("succeeded"));
    EXPECT_EQ(rows[1].message, QStringLiteral("The microphone has been successfully updated."));
    EXPECT_EQ(rows[1].versionBefore, QString()) << "columns of version 2 start empty";
    // An attempt without a known session state reads as -1, not 0, so an old row is not mistaken
    // for one that recorded state 0.
    EXPECT_EQ(rows[1].sessionState, -1);
    EXPECT_EQ(rows[1].bytesSent, 0);
    {
        TRawDb raw(dbPath());
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), TUpdateHistory::schemaVersion);
        // WAL mode is stored in the database file itself, which is why a separate connection can
        // see that the class switched it on.
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    // A running row of version 1 names no process: nobody can still be writing it.
    EXPECT_EQ(history.markInterrupted(), 1);
    rows = history.rows(QStringLiteral("HLOLD2"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].result, TUpdateHistory::resultInterrupted);

    // New rows go on after the old ones, with every column.
    const qint64 id = history.beginAttempt(attempt(QStringLiteral("HLNEW")));
    // At this point rows still holds the filtered result, so rows[0] is HLOLD2 with id 2. The
    // migrated table must go on counting from there and not hand out an id that an old row has.
    EXPECT_GT(id, rows[0].id);
    rows = history.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].fileSha256, abcSha256);
    EXPECT_EQ(rows[0].product, QStringLiteral("PID_5081"));
}

TEST_F(UpdateHistoryTest, ANewFileStartsInTheDataFolderAtTheCurrentVersion) {
    TUpdateHistory history;
    EXPECT_EQ(history.path(), QDir(home.path()).filePath(QStringLiteral("Harlune/Padmist/history.sqlite")));
    // A read on a file that does not exist yet gives an empty list, and the next check expects the
    // database to be there afterwards, although no attempt was begun.
    EXPECT_TRUE(history.rows().empty());
    ASSERT_TRUE(QFile::exists(history.path()));
    TRawDb raw(history.path());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), TUpdateHistory::schemaVersion);
    // Looks for a column that the version 1 table lacks. The version number alone would not show
    // that a new file gets the full current schema.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('attempts') WHERE name = "
                                       "'settings_restored'"))
                  .toInt(),
              1);
    // Private like the other data files, and one an earlier version left readable is made so.
    const auto readableByOthers = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    EXPECT_EQ(QFile::permissions(history.path()) & readableByOthers, QFileDevice::Permissions());
    ASSERT_TRUE(QFile::setPermissions(history.path(), QFile::permissions(history.path()) | readableByOthers));
    // The call is made for its side effect: the same object, already used once, has to take the
    // read rights away again on its next access, without being created anew.
    history.rows();
    EXPECT_EQ(QFile::permissions(history.path()) & readableByOthers, QFileDevice::Permissions());
}

// One way for an attempt to end: what completeAttempt() is given, what the setters add afterwards,
// and what the row must hold once both are done.
struct TEndCase {
    const char* name;
    TAttemptEnd end;
    // What a later setter adds; empty: none.
    const char* versionAfterLater;
    const char* settingsLater;
    const char* wantVersionAfter;
    const char* wantSettings;
};

class UpdateHistoryEnds : public UpdateHistoryTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(UpdateHistoryEnds, TheRowIsRunningFirstThenCompleted) {
    const TEndCase& c = GetParam();
    TUpdateHistory history(dbPath());
    // Handed over as 04:04:05.678 at an offset of one hour, this must come back as 03:04:05.678Z.
    // The odd milliseconds show that they are neither dropped nor rounded.
    const QDateTime started(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    TAttemptStart start = attempt(QStringLiteral("HL0001"));
    start.started = started.toOffsetFromUtc(3600); // stored as UTC whatever the zone given
    const qint64 id = history.beginAttempt(start);
    ASSERT_GE(id, 0);
    std::vector<THistoryRow> rows = history.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].result, TUpdateHistory::resultRunning);
    EXPECT_EQ(rows[0].startedUtc, QStringLiteral("2026-01-02T03:04:05.678Z"));
    EXPECT_EQ(rows[0].serialNumber, QStringLiteral("HL0001"));
    EXPECT_EQ(rows[0].versionBefore, QStringLiteral("1.20"));
    EXPECT_EQ(rows[0].fileName, QStringLiteral("5081_T_AB_1_23.bin.uld"));
    EXPECT_EQ(rows[0].fileSha256, abcSha256);

    history.completeAttempt(id, c.end);
    // The setters are skipped when the case has nothing for them, so that those cases show what
    // completeAttempt() writes by itself.
    if (*c.versionAfterLater)
        history.setVersionAfter(id, QString::fromUtf8(c.versionAfterLater));
    if (*c.settingsLater)
        history.setSettingsRestored(id, QString::fromUtf8(c.settingsLater));
    rows = history.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].result, c.end.result);
    EXPECT_EQ(rows[0].sessionState, c.end.sessionState);
    EXPECT_EQ(rows[0].message, c.end.message);
    EXPECT_EQ(rows[0].durationMs, c.end.durationMs);
    EXPECT_EQ(rows[0].bytesSent, c.end.bytesSent);
    EXPECT_EQ(rows[0].versionAfter, QString::fromUtf8(c.wantVersionAfter));
    EXPECT_EQ(rows[0].settingsRestored, QString::fromUtf8(c.wantSettings));
    EXPECT_EQ(rows[0].versionBefore, QStringLiteral("1.20")) << "completing keeps what the start wrote";
    // A completed row is nobody's running row.
    EXPECT_EQ(history.markInterrupted(), 0);
}

// Builds the end of an attempt for the table below and for later tests. The version and the
// settings default to empty, as for an end at which neither is known yet.
TAttemptEnd end(const QString& result, int state, const QString& message, qint64 ms, qint64 bytes,
                const QString& after = {}, const QString& settings = {}) {
    TAttemptEnd e;
    e.result = result;
    e.sessionState = state;
    e.message = message;
    e.durationMs = ms;
    e.bytesSent = bytes;
    e.versionAfter = after;
    e.settingsRestored = settings;
    return e;
}

// The version and the settings can come with the end or through the setters afterwards, and both
// ways must leave the same kind of row. The names become part of the test names, so they are
// limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateHistoryEnds,
    ::testing::Values(TEndCase{"SucceededWithTheVersionAtOnce",
                               end(QStringLiteral("succeeded"), 3,
                                   QStringLiteral("The microphone has been successfully updated."), 41234,
                                   262144, QStringLiteral("1.23")),
                               "", "", "1.23", ""},
                      TEndCase{"SucceededThenTheVersionAndSettingsLater",
                               end(QStringLiteral("succeeded"), 3, QStringLiteral("ok"), 5000, 1024), "1.23",
                               "name \"Room 5\", channels B,A", "1.23", "name \"Room 5\", channels B,A"},
                      TEndCase{"FailedBeforeASession",
                               end(QStringLiteral("failed"), -1,
                                   QStringLiteral("The update could not be completed.\r\rTry again."), 12, 0),
                               "", "", "", ""},
                      TEndCase{"FailedInTheSessionKeepsTheSettingsGivenAtTheEnd",
                               end(QStringLiteral("failed"), 4, QStringLiteral("An error occurred"), 60000,
                                   70000, {}, QStringLiteral("talk-range 4")),
                               "", "", "", "talk-range 4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateHistoryTest, OnlyRowsWhoseWriterIsGoneBecomeInterrupted) {
    TUpdateHistory history(dbPath());
    // A process of another program that is still flashing.
    QProcess live;
    // Sixty seconds is far longer than the test needs, so the process is still alive at the first
    // two markInterrupted() calls. The test ends it by hand later.
    live.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(live.waitForStarted());
    // A process that has ended: its id is free.
    const pid_t child = fork();
    // The child is a copy of the whole test program. _exit() leaves it without running exit
    // handlers or flushing copied output buffers, which exit() would do a second time.
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    // Collecting the child matters: until it is waited for it stays as a zombie, and its process
    // id still counts as existing.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);

    struct TRowCase {
        const char* serial;
        // Holds SQL text, not a number, so that a case can write NULL as well as an id.
        QString pidSql;   // the writer_pid column
        QString startSql; // the writer_start column; null keeps what beginAttempt wrote
        bool interrupted;
    };
    const QString ownPid = QString::number(QCoreApplication::applicationPid());
    // Three of the five are to be closed: ENDED, NOPID and REUSED. LIVE has an empty writer_start
    // and still has to stay running, so an empty start is no proof that the writer is gone.
    const std::vector<TRowCase> cases{
        {"OWN", ownPid, {}, false},
        {"LIVE", QString::number(live.processId()), QStringLiteral("''"), false},
        {"ENDED", QString::number(child), QStringLiteral("''"), true},
        {"NOPID", QStringLiteral("NULL"), {}, true},
        // Our id, but a start of another process: the writer ended and the id was given again.
        {"REUSED", ownPid, QStringLiteral("'another-boot/12345'"), true},
    };
    std::map<QString, qint64> ids;
    // All the rows are begun by this process and so start out as its own. The other writers are
    // put in afterwards by raw SQL.
    for (const TRowCase& c : cases)
        ids[QString::fromLatin1(c.serial)] = history.beginAttempt(attempt(QString::fromLatin1(c.serial)));
    const qint64 completed = history.beginAttempt(attempt(QStringLiteral("DONE")));
    history.completeAttempt(completed, end(TUpdateHistory::resultSucceeded, 3, QStringLiteral("ok"), 1, 1));
    {
        TRawDb raw(dbPath());
        for (const TRowCase& c : cases) {
            QString sql = QStringLiteral("UPDATE attempts SET writer_pid = %1").arg(c.pidSql);
            // The test is for null, not for empty: the two-character text '' is a value to be
            // written, an empty string in the column, while a default QString leaves the column as
            // beginAttempt() filled it.
            if (!c.startSql.isNull())
                sql += QStringLiteral(", writer_start = ") + c.startSql;
            raw.exec(sql + QStringLiteral(" WHERE id = %1").arg(ids[QString::fromLatin1(c.serial)]));
        }
        // The completed row names the dead process: it stays as it ended.
        raw.exec(
            QStringLiteral("UPDATE attempts SET writer_pid = %1 WHERE id = %2").arg(child).arg(completed));
    }

    // DONE names the ended process too but is not counted, because a row that is no longer running
    // is not looked at for its writer.
    EXPECT_EQ(history.markInterrupted(), 3);
    for (const TRowCase& c : cases) {
        const std::vector<THistoryRow> rows = history.rows(QString::fromLatin1(c.serial));
        ASSERT_EQ(rows.size(), 1u) << c.serial;
        EXPECT_EQ(rows[0].result,
                  c.interrupted ? TUpdateHistory::resultInterrupted : TUpdateHistory::resultRunning)
            << c.serial;
    }
    EXPECT_EQ(history.rows(QStringLiteral("DONE")).at(0).result, TUpdateHistory::resultSucceeded);
    EXPECT_EQ(history.markInterrupted(), 0) << "a second pass finds nothing more";

    live.kill();
    // Waits until the killed process has ended and been collected; before that its id could still
    // be found alive.
    live.waitForFinished();
    // The same object gave 0 a moment ago, so whether a writer lives is judged at each call and
    // not remembered. OWN stays running, which is why the count is 1.
    EXPECT_EQ(history.markInterrupted(), 1) << "once the other program is gone its row is closed";
    EXPECT_EQ(history.rows(QStringLiteral("LIVE")).at(0).result, TUpdateHistory::resultInterrupted);
}

TEST_F(UpdateHistoryTest, CsvFieldsAreQuotedWhereNeeded) {
    struct TCase {
        QString in;
        QString out;
    };
    // Quotes go round a field with a comma, a quote, a line break or outer spaces, and a quote
    // inside is doubled, so a single quote becomes four. The formula rule looks at the first
    // character: "a=b" is left alone, while "-5" gets the prefix although it is a plain number.
    const std::vector<TCase> cases{
        {QStringLiteral("HL0001"), QStringLiteral("HL0001")},
        {QString(), QString()},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("\""), QStringLiteral("\"\"\"\"")},
        {QStringLiteral("line\r\rbreak"), QStringLiteral("\"line\r\rbreak\"")},
        {QStringLiteral("line\nbreak"), QStringLiteral("\"line\nbreak\"")},
        {QStringLiteral(" padded "), QStringLiteral("\" padded \"")},
        {QStringLiteral("in side"), QStringLiteral("in side")},
        // Cells a spreadsheet would run as formulas are made plain text (a leading single quote).
        {QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\"")},
        {QStringLiteral("+1+cmd|' /C calc'!A0"), QStringLiteral("\"'+1+cmd|' /C calc'!A0\"")},
        {QStringLiteral("-2+3"), QStringLiteral("\"'-2+3\"")},
        {QStringLiteral("-5"), QStringLiteral("\"'-5\"")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("\"'@SUM(A1)\"")},
        {QStringLiteral("\t=1"), QStringLiteral("\"'\t=1\"")},
        {QStringLiteral("\r=1"), QStringLiteral("\"'\r=1\"")},
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
        {QStringLiteral("1.30"), QStringLiteral("1.30")},
        {QStringLiteral("'quoted"), QStringLiteral("'quoted")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TUpdateHistory::csvField(c.in), c.out) << c.in.toStdString();
}

TEST_F(UpdateHistoryTest, TheExportReadsBackFieldForField) {
    TUpdateHistory history(dbPath());
    // Each message tries something that breaks a careless export: a comma, quotes and bare CRs in
    // one, nothing special in the next, leading spaces and a line break at the very end in the
    // last.
    const QStringList messages{
        QStringLiteral("An error occurred, and the microphone could not be updated.\r\rClose "
                       "this message, \"disconnect\" and reconnect."),
        QStringLiteral("plain"), QStringLiteral("  ends in a line break\n")};
    for (const QString& message : messages) {
        // The serial number has a comma and quotes as well, so it tests the filter of rows() and
        // exportCsv() along with the quoting.
        const qint64 id = history.beginAttempt(attempt(QStringLiteral("HL,\"Q\"")));
        history.completeAttempt(id, end(TUpdateHistory::resultFailed, 4, message, 250, 4096));
    }
    // A row that the filter has to leave out; without it an export that ignored the serial number
    // would pass.
    history.beginAttempt(attempt(QStringLiteral("HLOTHER")));
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    QString problem;
    ASSERT_TRUE(history.exportCsv(csv, QStringLiteral("HL,\"Q\""), &problem)) << problem.toStdString();
    QFile file(csv);
    // Opened without QIODevice::Text, which would turn CRLF into LF on reading and leave
    // parseCsv() without its record ends.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<QStringList> records = parseCsv(QString::fromUtf8(file.readAll()));
    ASSERT_EQ(records.size(), 4u) << "header and the three rows of that serial number";
    EXPECT_EQ(records[0], TUpdateHistory::csvHeader());
    const std::vector<THistoryRow> rows = history.rows(QStringLiteral("HL,\"Q\""));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(records[i + 1], TUpdateHistory::csvFields(rows[i]));
        // Compares with the text that went in, since the check against csvFields() would miss a
        // change made by both sides. The newest row comes first, so record 1 holds messages[2] and
        // record 3 holds messages[0].
        EXPECT_EQ(records[i + 1].at(9), messages.at(qsizetype(messages.size() - 1 - i))) << "newest first";
        EXPECT_EQ(records[i + 1].at(1), QStringLiteral("HL,\"Q\""));
    }

    // A folder that does not exist: refused with a reason, nothing half-written.
    EXPECT_FALSE(history.exportCsv(dir.filePath(QStringLiteral("missing/out.csv")), {}, &problem));
    EXPECT_FALSE(problem.isEmpty());
}

TEST_F(UpdateHistoryTest, ADatabaseThatCannotBeOpenedStopsNothing) {
    // A file where the database's folder should be.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent in this path is a regular file, so the folder can be neither created nor entered.
    TUpdateHistory history(dir.filePath(QStringLiteral("blocked/history.sqlite")));
    const qint64 id = history.beginAttempt(attempt(QStringLiteral("HL1")));
    EXPECT_EQ(id, -1);
    // Callers pass on the -1 they got without checking it, so the later calls have to accept it
    // quietly and change nothing.
    history.completeAttempt(id, end(TUpdateHistory::resultSucceeded, 3, QStringLiteral("ok"), 1, 1));
    history.setVersionAfter(id, QStringLiteral("1.23"));
    EXPECT_EQ(history.markInterrupted(), 0);
    EXPECT_TRUE(history.rows().empty());

    // Not a database at all.
    QFile garbage(dbPath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // SQLite reads the file header when the database is first used, not when it is opened. This
    // failure can therefore appear later than the one above, at the first statement, and must be
    // taken just as calmly.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    TUpdateHistory broken(dbPath());
    EXPECT_EQ(broken.beginAttempt(attempt(QStringLiteral("HL1"))), -1);
    EXPECT_TRUE(broken.rows().empty());
}

TEST_F(UpdateHistoryTest, ThreadsWriteThroughConnectionsOfTheirOwn) {
    constexpr int threads = 4;
    constexpr int perThread = 15;
    // Sized before the threads start, so the outer vector is never reallocated. Worker t touches
    // ids[t] and no other element, which is why no lock is needed.
    std::vector<std::vector<qint64>> ids(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is copied because the loop goes on changing it. The rest is held by reference and
        // outlives the workers, as they are joined below.
        workers.emplace_back([&, t] {
            // A Qt database connection may be used only in the thread that created it. The file
            // does not exist yet either, so the threads also compete to create it and its schema.
            TUpdateHistory history(dbPath());
            for (int i = 0; i < perThread; ++i) {
                const qint64 id = history.beginAttempt(attempt(QStringLiteral("HLT%1").arg(t)));
                history.completeAttempt(id,
                                        end(TUpdateHistory::resultSucceeded, 3, QStringLiteral("ok"), i, i));
                ids[t].push_back(id);
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    std::set<qint64> distinct;
    for (const auto& list : ids)
        for (const qint64 id : list) {
            // beginAttempt() reports a failed write as -1, so a row lost to a locked database
            // shows up here.
            EXPECT_GE(id, 0);
            distinct.insert(id);
        }
    // Four threads with 15 attempts each must give 60 different ids, and the table must hold as
    // many rows.
    EXPECT_EQ(distinct.size(), std::size_t(threads * perThread));
    TUpdateHistory history(dbPath());
    EXPECT_EQ(history.rows().size(), std::size_t(threads * perThread));
    EXPECT_EQ(history.rows(QStringLiteral("HLT2")).size(), std::size_t(perThread));
}

} // namespace

// The first parameter is the ending added to the database path, the second the kind of link. Four
// endings and two kinds give eight tests.
class UpdateHistoryPlantedLink
    : public UpdateHistoryTest,
      public ::testing::WithParamInterface<std::tuple<const char*, PlantedLink::Kind>> {};

// A dangling link at history.sqlite made SQLite create a database at its target; the journals are opened
// by name the same way. Every one of these names is checked before SQLite opens anything.
TEST_P(UpdateHistoryPlantedLink, ALinkAtTheDatabaseOrAJournalIsRefused) {
    // The link has to be in place before the history touches the file. With the empty ending it
    // stands at the database's own name.
    PlantedLink planted(dbPath() + QLatin1String(std::get<0>(GetParam())), std::get<1>(GetParam()));
    ASSERT_TRUE(planted.isPlanted());
    TUpdateHistory history(dbPath());
    EXPECT_EQ(history.beginAttempt(attempt(QStringLiteral("HL1"))), -1);
    EXPECT_TRUE(history.rows().empty());
    // Refusing is not enough: whatever the link points at must also be as it was before.
    EXPECT_TRUE(planted.untouched());
}

INSTANTIATE_TEST_SUITE_P(Names, UpdateHistoryPlantedLink,
                         ::testing::Combine(::testing::Values("", "-wal", "-shm", "-journal"),
                                            ::testing::Values(PlantedLink::ToFile, PlantedLink::Dangling)),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores, so the dash
                             // goes: "-wal" with a dangling link becomes wal_DanglingLink. An
                             // empty ending would leave no word in front and is called database.
                             QString suffix = QString::fromLatin1(std::get<0>(info.param));
                             suffix.remove(QLatin1Char('-'));
                             return (suffix.isEmpty() ? std::string("database") : suffix.toStdString()) +
                                    (std::get<1>(info.param) == PlantedLink::ToFile ? "_LinkToAnotherFile"
                                                                                    : "_DanglingLink");
                         });

class UpdateHistoryExportLink : public UpdateHistoryTest,
                                public ::testing::WithParamInterface<PlantedLink::Kind> {};

// The export writes where the user says, but not through a link at that name.
TEST_P(UpdateHistoryExportLink, TheExportRefusesALinkAtItsName) {
    TUpdateHistory history(dbPath());
    history.beginAttempt(attempt(QStringLiteral("HL1")));
    const QString csv = dir.filePath(QStringLiteral("export.csv"));
    // The link stands at the export's name and not at the database's, so the history itself works
    // and has a row to write. The refusal can then come from the export alone.
    PlantedLink planted(csv, GetParam());
    ASSERT_TRUE(planted.isPlanted());
    QString problem;
    EXPECT_FALSE(history.exportCsv(csv, {}, &problem));
    // The reason must name the link, which sets this refusal apart from an export that failed for
    // some other cause.
    EXPECT_TRUE(problem.contains(QStringLiteral("symbolic link"))) << problem.toStdString();
    EXPECT_TRUE(planted.untouched());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UpdateHistoryExportLink,
                         ::testing::Values(PlantedLink::ToFile, PlantedLink::Dangling),
                         PlantedLink::kindName);
