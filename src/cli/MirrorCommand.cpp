/*
 * Copies the update service's newest firmware into a folder and reports the outcome to the log, to
 * standard output as text or JSON, and through the exit code. The service address and the
 * connection rules come from the saved options, the folder from the arguments.
 */
#include "MirrorCommand.h"

#include "CliArguments.h"
#include "Logger.h"
#include "Options.h"
#include "UpdateCheck.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int mirrorCommand(const TCliArguments& args) {
    const TOptions options;
    // The slash is added once if it is missing, so the mirror call, the log and the output all use
    // the same address.
    QString baseUrl = options.harluneServerURL;
    if (!baseUrl.endsWith(QLatin1Char('/')))
        baseUrl += QLatin1Char('/');
    TUpdateCheck::TSettings settings;
    settings.allowPlainHttp = options.allowPlainHttp;
    settings.allowRedirectToOtherHost = options.allowRedirectToOtherHost;
    // A relative folder is resolved against the current directory, so the messages name the full
    // path.
    const QString folder = QDir(args.mirrorDir).absolutePath();
    const TUpdateCheck::TMirrorResult r = TUpdateCheck::mirrorService(baseUrl, folder, settings);
    TLogger::info(QStringLiteral("Mirror of ") + baseUrl + QStringLiteral(" into ") + folder + QStringLiteral(": ") +
                  (r.error.isEmpty() ? (r.changed ? QStringLiteral("updated to ") : QStringLiteral("already holds ")) +
                                           r.fileName
                                     : r.error));

    QTextStream out(stdout);
    if (args.json) {
        // A failure can leave the file name empty; file and version then become null rather than
        // empty strings.
        const bool named = !r.fileName.isEmpty();
        const QJsonObject o{{QStringLiteral("version"), 1},
                            {QStringLiteral("service"), baseUrl},
                            {QStringLiteral("folder"), folder},
                            {QStringLiteral("file"), named ? QJsonValue(r.fileName) : QJsonValue()},
                            {QStringLiteral("firmwareVersion"), named ? QJsonValue(r.version.toShortString()) : QJsonValue()},
                            {QStringLiteral("sha256"), r.sha256.isEmpty() ? QJsonValue() : QJsonValue(r.sha256)},
                            {QStringLiteral("sumChecked"), r.sumChecked},
                            {QStringLiteral("changed"), r.changed},
                            {QStringLiteral("error"), r.error.isEmpty() ? QJsonValue() : QJsonValue(r.error)}};
        // Written on failure too, with the reason in "error"; the plain text is for success only.
        out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else if (r.error.isEmpty()) {
        out << (r.changed ? "Mirrored " : "Already mirrored ") << r.fileName << " (" << r.version.toShortString()
            << ") from " << baseUrl << " into " << folder << '\n';
    }
    // Goes to standard error in both modes, which keeps the JSON on standard output parseable.
    if (!r.error.isEmpty()) {
        QTextStream(stderr) << "padmist-cli: mirror of " << baseUrl << ": " << r.error << '\n';
        return 1;
    }
    return 0;
}
