#pragma once
// The command line of padmist-cli, read into one value. Reading never touches a microphone: every
// usage error is found before anything is sent.

#include <QString>
#include <QStringList>

#include <optional>

struct TCliArguments {
    enum class TCommand { None, Help, Version, List, Set, RestoreDefaults, Update, CheckUpdate, Apply, SupportBundle,
                          History, Metrics, Mirror };

    TCommand command = TCommand::None;
    QString commandName; // as typed; for help on one command

    // Which microphones: one port, one serial number, or all.
    std::optional<int> port;
    QString serial; // history: only this microphone's rows
    bool all = false;

    std::optional<QString> name;
    std::optional<int> channel1;
    std::optional<int> channel2;
    std::optional<int> talkRange;
    QString file; // update --file
    QString plan; // apply PLAN
    QString bundle; // support-bundle FILE
    QString output; // metrics --output FILE; empty: standard output
    QString mirrorDir; // mirror DIR
    bool force = false; // support-bundle --force: replace FILE
    bool json = false;
    bool yes = false;
    bool dryRun = false;
    bool notify = false;      // check-update --notify: desktop notifications of updates found
    bool skipMetered = false; // check-update --skip-metered: not on a metered connection
    int timeoutMs = 5000;

    bool selectsMicrophones() const { return port.has_value() || !serial.isEmpty() || all; }
};

// Empty problem: args (without the program name) are a valid command line. Otherwise the problem, for
// the user, and out is partly filled.
QString parseCliArguments(const QStringList& args, TCliArguments& out);

// The usage of the whole program, or of one command when name is one.
QString cliUsage(const QString& commandName = {});
