#pragma once
// The shared routines that need widgets: the system font and the program's three message boxes.

#include <QString>

class QFont;
class QWidget;

// Gives `font` the face, pitch and (unless keepHeight) size of the system's general font; style,
// weight and colour stay as they were.
void applySystemFont(QFont& font, bool keepHeight);

// applySystemFont with keepHeight for every child of `control`, depth first in child order, then for
// `control` itself, so a window shows the system face in the sizes its layout chose.
void applySystemFontToControls(QWidget* control);

// A program text as a label or message box shows it. The texts break their lines with a carriage return of
// its own ("\r\r" ends a paragraph), which the toolkit would draw as a blank; each becomes a line feed. A
// "\r\n" pair is one break already and stays as it is. The text is translated first (localizedMessage).
QString displayText(const QString& text);

// The user's language's form of a message marked with QT_TRANSLATE_NOOP("Messages", ...); any other text
// comes back as it is.
QString localizedMessage(const QString& text);

// Modal boxes centred by the toolkit; the message is shown as plain text (displayText).
void showError(const QString& message); // "Error", error icon, OK
void showInfo(const QString& message);  // "Information", information icon, OK
bool askYesNo(const QString& message);  // "Confirm", question icon, Yes/No; true for Yes
