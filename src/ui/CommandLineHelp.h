#pragma once
// The program's answer to "--help" and "--version", given before any window or instance check so that
// it works without a display and never hands the switch to a running instance.

#include <QString>
#include <QStringList>

// Usage text listing the command-line switches, ending in a line feed.
QString commandLineHelpText();

// Prints the usage text (or the version line) to standard output when the arguments (without the
// program name) ask for it, and returns true; the caller then ends with exit code 0.
bool handleHelpSwitches(const QStringList& arguments);
bool handleHelpSwitches(int argc, char** argv);
