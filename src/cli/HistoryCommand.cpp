/*
 * Prints the recorded update attempts, as JSON or as an aligned table, and builds the opening
 * record of a new attempt from a microphone. Both outputs use the same rows, read once and kept in
 * the order the history returns them. A history that cannot be read ends the command with 1 before
 * anything goes to stdout; an empty one counts as success.
 */
#include "HistoryCommand.h"

#include "CliArguments.h"
#include "CliText.h"
#include "MicFleet.h"
#include "UpdateJob.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace {

// A negative sessionState means there is none: the key stays and its value is null, so every
// attempt has the same keys. Texts go in raw, since QJsonDocument does its own escaping.
QJsonObject rowJson(const THistoryRow& r) {
    return {{QStringLiteral("id"), r.id},
            {QStringLiteral("started"), r.startedUtc},
            {QStringLiteral("serialNumber"), r.serialNumber},
            {QStringLiteral("product"), r.product},
            {QStringLiteral("versionBefore"), r.versionBefore},
            {QStringLiteral("versionAfter"), r.versionAfter},
            {QStringLiteral("fileName"), r.fileName},
            {QStringLiteral("fileSha256"), r.fileSha256},
            {QStringLiteral("result"), r.result},
            {QStringLiteral("sessionState"), r.sessionState >= 0 ? QJsonValue(r.sessionState) : QJsonValue()},
            {QStringLiteral("message"), r.message},
            {QStringLiteral("durationMs"), r.durationMs},
            {QStringLiteral("bytesSent"), r.bytesSent},
            {QStringLiteral("settingsRestored"), r.settingsRestored},
            {QStringLiteral("sumChecked"), r.sumChecked}};
}

} // namespace

int historyCommand(const TCliArguments& args) {
    QTextStream out(stdout);
    const TUpdateHistory history;
    QString problem;
    const std::vector<THistoryRow> rows = history.rows(args.serial, &problem);
    if (!problem.isEmpty()) {
        // Not "no update recorded": what it holds is not known.
        QTextStream(stderr) << "padmist-cli: the update history " << history.path()
                            << " cannot be read: " << escapedControls(problem) << '\n';
        return 1;
    }
    // Handled before the test for no rows, so that a script gets a valid document with an empty
    // "attempts" array and not a sentence.
    if (args.json) {
        QJsonArray list;
        for (const THistoryRow& r : rows)
            list.append(rowJson(r));
        out << QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("attempts"), list}})
                   .toJson(QJsonDocument::Indented);
        return 0;
    }
    if (rows.empty()) {
        out << "No update recorded.\n";
        return 0;
    }
    const QString dash = QStringLiteral("-");
    const auto orDash = [&dash](const QString& text) {
        return text.isEmpty() ? dash : text;
    };
    QList<QStringList> table{{QStringLiteral("STARTED (UTC)"), QStringLiteral("SERIAL"),
                              QStringLiteral("PRODUCT"), QStringLiteral("BEFORE"), QStringLiteral("AFTER"),
                              QStringLiteral("FILE"), QStringLiteral("RESULT"), QStringLiteral("BYTES"),
                              QStringLiteral("SECONDS")}};
    // The duration is stored in milliseconds and shown in seconds: 83400 gives "83.4". Each row
    // needs as many cells as the heading, because the widths below are sized from the heading
    // alone.
    for (const THistoryRow& r : rows)
        // What the microphone told is shown escaped, as list and update show it.
        table.append({r.startedUtc, orDash(escapedControls(r.serialNumber)),
                      orDash(escapedControls(r.product)), orDash(escapedControls(r.versionBefore)),
                      orDash(escapedControls(r.versionAfter)), orDash(escapedControls(r.fileName)), r.result,
                      QString::number(r.bytesSent), QString::number(double(r.durationMs) / 1000.0, 'f', 1)});
    // Widths are measured after escaping and include the heading row, so a column is never
    // narrower than its title.
    QList<int> widths(table.first().size(), 0);
    for (const QStringList& row : table)
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], int(row.at(c).size()));
    for (const QStringList& row : table) {
        QString line;
        // Two blanks part the columns: with a longest serial number of 10 characters, that column
        // takes 12. The last cell is not padded, which avoids trailing blanks.
        for (qsizetype c = 0; c < row.size(); ++c)
            line += c + 1 < row.size() ? row.at(c).leftJustified(widths[c] + 2) : row.at(c);
        out << line << '\n';
    }
    return 0;
}

// Serial number and firmware version are taken from the manager only in state Ok and are otherwise
// left empty; the product id does not depend on the state.
TAttemptStart attemptOf(const TMicrophone& mic) {
    const bool known = mic.state == TMicrophone::TState::Ok;
    TAttemptStart attempt;
    attempt.serialNumber = known ? mic.manager().serialNumber() : QString();
    // As the window records it: "PID_5081".
    attempt.product = mic.productId.isEmpty() ? QString() : QStringLiteral("PID_") + mic.productId;
    attempt.versionBefore = known ? mic.manager().firmwareVersion() : QString();
    return attempt;
}
