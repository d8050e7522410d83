#pragma once
// The update history: one row per flash attempt, in history.sqlite in the data folder, shared by the
// window and the command line. The row is written as "running" before anything reaches the microphone
// and completed at the end, so an attempt whose program died shows up as "interrupted" at the next start.
//
// Every call opens the database on a connection of its own and closes it again: nothing is kept across
// calls, so any thread may use any object. Failures are logged and never stop an update (beginAttempt
// then returns -1 and the other calls do nothing).

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <vector>

struct TAttemptStart {
    QString serialNumber;
    QString product; // USB product id, e.g. PID_5081
    QString versionBefore;
    QString filePath;  // the row keeps the file's name and its SHA-256
    QDateTime started; // invalid: now
    // The file is one the update service's SHA256SUMS vouched for when it was downloaded.
    bool sumChecked = false;
    // What the microphone must answer with afterwards: the file's version (empty for the base file,
    // whose name tells none) and its settings before the update (TKeptSettings::toText; empty: none).
    QString expectedVersion{};
    QString keptSettings{};
};

struct TAttemptEnd {
    QString result;        // TUpdateHistory::resultSucceeded / resultFailed
    int sessionState = -1; // the flashing session's last state; -1: no session was reached
    QString message;
    QString versionAfter; // empty: not known
    qint64 durationMs = 0;
    qint64 bytesSent = 0;
    QString settingsRestored; // what was put back after the update; empty: nothing
    // False: the attempt is left for a later program to finish (its stage stays as it is).
    bool over = true;
};

struct THistoryRow {
    qint64 id = 0;
    QString startedUtc; // ISO 8601, UTC
    QString serialNumber;
    QString product;
    QString versionBefore;
    QString versionAfter;
    QString fileName;
    QString fileSha256;
    QString result;
    int sessionState = -1;
    QString message;
    qint64 durationMs = 0;
    qint64 bytesSent = 0;
    QString settingsRestored;
    bool sumChecked = false;
    QString expectedVersion;
    QString keptSettings;
    QString stage;
};

// An attempt whose program ended after the microphone was sent to its loader, before the update was
// confirmed: its settings may still have to be written back, and its result may still be learnt.
struct TUnfinishedAttempt {
    qint64 id = 0;
    QString stage; // TUpdateHistory::stageLoaderCommand or stageTransferred
    QString result;
    QString expectedVersion;
    QString keptSettings;
    QString fileName;
};

class TUpdateHistory {
public:
    static constexpr int schemaVersion = 4;
    static const QString resultRunning;
    static const QString resultSucceeded;
    static const QString resultFailed;
    static const QString resultInterrupted;
    // How far an attempt got: nothing sent yet (empty), the load command sent (the microphone's
    // firmware and settings may be gone from then on), the transfer done (the restart not yet seen),
    // over (confirmed or failed, its settings dealt with).
    static const QString stageLoaderCommand;
    static const QString stageTransferred;
    static const QString stageOver;

    // databasePath empty: history.sqlite in the data folder.
    explicit TUpdateHistory(QString databasePath = {});

    static QString defaultPath();
    const QString& path() const { return databasePath; }

    // The row of an attempt about to start, as "running"; its id, or -1 when it could not be written.
    qint64 beginAttempt(const TAttemptStart& start);
    void completeAttempt(qint64 id, const TAttemptEnd& end);
    // For what is known only after completeAttempt: the version the microphone came back with, the
    // settings put back after the update. Empty texts are not written.
    void setVersionAfter(qint64 id, const QString& version);
    void setSettingsRestored(qint64 id, const QString& text);
    void setStage(qint64 id, const QString& stage);
    // Every "running" row whose writing process is gone becomes "interrupted". Returns how many.
    int markInterrupted();
    // The attempts of that microphone left unfinished by a program that is gone (interrupted after the
    // load command), newest first.
    std::vector<TUnfinishedAttempt> unfinished(const QString& serialNumber);
    // What a later program learnt of an unfinished attempt: its result (empty keeps it), the version
    // the microphone answered with and what became of its settings. The attempt is over then.
    void finishLater(qint64 id, const QString& result, const QString& message, const QString& versionAfter,
                     const QString& settingsRestored);

    // Newest first; with a serial number, only its rows. A history that cannot be read (damaged, locked
    // too long, not a file) gives no rows and, in *problem, why.
    std::vector<THistoryRow> rows(const QString& serialNumber = {}, QString* problem = nullptr) const;
    // Writes rows as CSV (RFC 4180: header line, CRLF, fields quoted where needed). False on failure,
    // with the reason in *problem.
    static bool writeCsv(const std::vector<THistoryRow>& rows, const QString& path,
                         QString* problem = nullptr);
    bool exportCsv(const QString& path, const QString& serialNumber = {}, QString* problem = nullptr) const;

    static QString csvField(const QString& text);
    static QStringList csvHeader();
    static QStringList csvFields(const THistoryRow& row);
    // SHA-256 of the file in lower-case hex; empty when it cannot be read.
    static QString fileSha256(const QString& path);

private:
    QString databasePath;
};
