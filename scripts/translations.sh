#!/usr/bin/env bash
# Refreshes the translation sources (src/ui/translations/padmist_<language>.ts) from the program's
# texts: new texts come in unfinished, texts no longer used go. Translate with Qt Linguist or in the XML,
# then build: lrelease turns each .ts into the .qm the program loads.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" run
lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || lupdate=$(command -v lupdate)
cd "$root"
ts=()
for language in de fr es nl it pl; do
    ts+=("src/ui/translations/padmist_$language.ts")
done
mkdir -p src/ui/translations
# The windows, the update layer's texts they show, and the message boxes; the command line stays English.
"$lupdate" -silent -no-obsolete -locations none -extensions cpp,h,ui src/ui src/update src/support src/controls src/desktop -ts "${ts[@]}"
