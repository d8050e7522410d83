#pragma once
// The two command-line switches of an unattended update: "update" starts the flash by itself and ends
// the program afterwards, "quiet" leaves out the success message.

#include <QString>
#include <QStringList>

inline const QString updateSwitch = QStringLiteral("update");
inline const QString quietSwitch = QStringLiteral("quiet");

// True when an argument (the program's name excluded) is the word preceded by "-" or "/", in any
// letter case.
bool hasCommandLineSwitch(const QStringList& arguments, const QString& word);
// The same for the running program's own arguments.
bool hasCommandLineSwitch(const QString& word);
