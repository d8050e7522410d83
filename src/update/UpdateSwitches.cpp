/*
 * Compares a switch word with whole arguments, so "/Update" matches "update" while "--update" and
 * "-update=1" fail on length alone.
 */
#include "UpdateSwitches.h"

#include <QCoreApplication>

bool hasCommandLineSwitch(const QStringList& arguments, const QString& word) {
    // Index 0 holds the program's name, so an empty list yields false.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg.size() == word.size() + 1 && (arg.startsWith(QLatin1Char('-')) || arg.startsWith(QLatin1Char('/'))) &&
            arg.mid(1).compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool hasCommandLineSwitch(const QString& word) {
    return hasCommandLineSwitch(QCoreApplication::arguments(), word);
}
