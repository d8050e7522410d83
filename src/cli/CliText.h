#pragma once
// Texts for the terminal: what a microphone sent, and the window's messages, made fit for a line of
// output.

#include <QString>
#include <QStringView>

// Control characters (C0, DEL, C1) as JSON escapes them, "\u001b": a microphone's name or serial number
// may hold any byte, and written raw an ESC or BEL would drive the terminal.
QString escapedControls(QStringView text);

// A message written for the window's message boxes, on one line: its paragraph breaks become blanks and
// the advice to close the box is left out (a terminal has none).
QString plainMessage(const QString& message);
