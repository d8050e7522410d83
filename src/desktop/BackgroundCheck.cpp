/*
 * Asks systemctl about the user units and switches them by running it as a child process. state()
 * and setEnabled() both clear lastProblem, build their arguments and go through run(), which
 * returns either -1 with lastProblem set or the exit status with the output. Each run blocks the
 * calling thread until systemctl ends or a timeout passes.
 */
#include "BackgroundCheck.h"

#include "Logger.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

// The timer must stay first: state() queries only the first unit and lets it stand for both.
const QStringList TBackgroundCheck::units = {QStringLiteral("padmist-update-check.timer"),
                                             QStringLiteral("padmist-update-check.path")};

TBackgroundCheck::TBackgroundCheck() {
    settings.systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
}

// Builds text to show, not to run; setEnabled() assembles its own argument list, so the two must
// be changed together.
QString TBackgroundCheck::command(bool enabled) {
    return QStringLiteral("systemctl --user ") +
           (enabled ? QStringLiteral("enable") : QStringLiteral("disable")) + QStringLiteral(" --now ") +
           units.join(QLatin1Char(' '));
}

int TBackgroundCheck::run(const QStringList& arguments, QString& output) {
    output.clear();
    if (settings.systemctl.isEmpty()) {
        lastProblem = QCoreApplication::translate(
            "Notifications", "systemctl was not found: this computer does not run systemd for its users.");
        return -1;
    }
    QProcess process;
    // Errors arrive in the same stream as the answer, so callers can search or show them through
    // output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(settings.systemctl, arguments);
    if (!process.waitForStarted(settings.timeoutMs)) {
        lastProblem = QCoreApplication::translate("Notifications", "%1 could not be started: %2")
                          .arg(settings.systemctl, process.errorString());
        return -1;
    }
    if (!process.waitForFinished(settings.timeoutMs)) {
        // Kill first and then wait briefly, so that the process has normally ended before its
        // QProcess is destroyed.
        process.kill();
        process.waitForFinished(1000);
        lastProblem =
            QCoreApplication::translate("Notifications", "systemctl gave no answer within %1 seconds.")
                .arg(settings.timeoutMs / 1000);
        return -1;
    }
    output = QString::fromLocal8Bit(process.readAll()).trimmed();
    // After a crash the exit code means nothing, so it must not reach the callers as a status.
    if (process.exitStatus() != QProcess::NormalExit) {
        lastProblem = QCoreApplication::translate("Notifications", "systemctl ended abnormally.");
        return -1;
    }
    return process.exitCode();
}

TBackgroundCheck::TState TBackgroundCheck::state() {
    lastProblem.clear();
    QString output;
    const int status =
        run({QStringLiteral("--user"), QStringLiteral("is-enabled"), units.constFirst()}, output);
    if (status < 0)
        return TState::Unknown;
    // is-enabled prints the unit's state; 0 for "enabled" and its kin, else not enabled (also
    // "not-found" for a timer that is not installed). A manager it cannot reach prints no state.
    const QString word = output.section(QLatin1Char('\n'), -1).trimmed();
    // The word is the output's last line, because messages merged from the error stream may come
    // before it; it is consulted only when the status is not 0.
    if (status == 0)
        return TState::Enabled;
    static const QStringList states{
        QStringLiteral("disabled"),  QStringLiteral("masked"),    QStringLiteral("masked-runtime"),
        QStringLiteral("static"),    QStringLiteral("indirect"),  QStringLiteral("generated"),
        QStringLiteral("transient"), QStringLiteral("linked"),    QStringLiteral("linked-runtime"),
        QStringLiteral("alias"),     QStringLiteral("not-found"), QStringLiteral("bad")};
    if (states.contains(word))
        return TState::Disabled;
    // Without the unit systemctl says so in its own words (no state word): "No such file or directory".
    if (output.contains(QLatin1String("No such file or directory")) || word == QLatin1String("not-found")) {
        lastProblem = QCoreApplication::translate(
            "Notifications",
            "The update check for a closed program is not installed: it comes with the package.");
        return TState::NotInstalled;
    }
    lastProblem = QCoreApplication::translate("Notifications", "systemctl --user is-enabled failed: %1")
                      .arg(output.isEmpty() ? QStringLiteral("status ") + QString::number(status) : output);
    return TState::Unknown;
}

bool TBackgroundCheck::setEnabled(bool enabled) {
    lastProblem.clear();
    QString output;
    QStringList arguments{QStringLiteral("--user"),
                          enabled ? QStringLiteral("enable") : QStringLiteral("disable"),
                          QStringLiteral("--now")};
    arguments += units;
    const int status = run(arguments, output);
    if (status == 0) {
        TLogger::info(QStringLiteral("Background update check ") +
                      (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
        return true;
    }
    // A status of -1 skips this, as run() has already set the reason. A status of 1 with no output
    // gives "systemctl ended with status 1."; with output, systemctl's own words are kept.
    if (status > 0)
        lastProblem =
            output.isEmpty()
                ? QCoreApplication::translate("Notifications", "systemctl ended with status %1.").arg(status)
                : output;
    // Passing both values in one arg() call keeps a % sequence in systemctl's text from being
    // taken as a placeholder.
    lastProblem =
        QCoreApplication::translate("Notifications", "\"%1\" failed:\n%2").arg(command(enabled), lastProblem);
    TLogger::info(QStringLiteral("Background update check not changed: ") + lastProblem);
    return false;
}
