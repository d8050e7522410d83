#pragma once
// The update check while the window is closed: systemd user units shipped with the package
// (padmist-update-check.timer daily, padmist-update-check.path when a USB serial device comes or goes,
// both starting padmist-update-check.service, which runs "padmist-cli check-update --notify
// --skip-metered"). They are off until the user turns them on; this asks systemctl --user whether they
// are and turns them on or off, the same as the documented commands.

#include <QString>
#include <QStringList>

class TBackgroundCheck {
public:
    static const QStringList units; // the timer and the path unit, in that order

    struct TSettings {
        // The program that is run; found on the PATH unless a test names another.
        QString systemctl;
        int timeoutMs = 20000; // per run of it
    };
    TSettings settings;

    TBackgroundCheck();

    enum class TState {
        Enabled,      // the timer is enabled
        Disabled,     // it is not
        NotInstalled, // the units are not there (a program not installed from its package)
        Unknown       // systemctl is missing or gave no answer: problem() says why
    };
    TState state();
    // Enables (and starts) or disables (and stops) both units. False on failure: problem() then says
    // why, in the user's language, with the command that failed.
    bool setEnabled(bool enabled);
    QString problem() const { return lastProblem; }

    // The commands a user would type, for the documentation and the messages.
    static QString command(bool enabled);

private:
    // systemctl's exit status, or -1 when it did not run to its end; its output in output.
    int run(const QStringList& arguments, QString& output);
    QString lastProblem;
};
