#pragma once
// The windows' texts in the user's language: the program's own translations and the toolkit's (the
// standard buttons and file dialogs). English, the language the texts are written in, is the fallback.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace Translations {

// The languages the program is translated into, as two-letter codes.
QStringList languages();

// The program's language for `locale`: the first of its user interface languages the program speaks, or
// empty for English.
QString chooseLanguage(const QLocale& locale);

// Installs the translations for `locale` on the application, replacing those installed before.
// Returns false when the program has no translation for that language (English stays).
bool install(const QLocale& locale = QLocale::system());

// Removes every translation installed by install(): the texts are English again.
void remove();

// Where install() looks first for "padmist_<language>.qm": "translations" beside the program; the copies
// built into the program come after it.
QString installedFolder();

} // namespace Translations
