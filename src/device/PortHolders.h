#pragma once
// Which other programs have a device node open: named in the message of a port that is in use.

#include <QString>

#include <vector>

struct TPortHolder {
    qint64 processId = 0;
    QString name; // the program's short name as the system gives it
};

// The processes other than this one that hold `devicePath` open, in process-id order. Only what the
// system lets this user see (on Linux, the descriptors in /proc of processes this user may inspect);
// empty where the system tells nothing.
std::vector<TPortHolder> findPortHolders(const QString& devicePath);

// "ModemManager (process 812), minicom (process 4410)"; empty for none.
QString describePortHolders(const std::vector<TPortHolder>& holders);
