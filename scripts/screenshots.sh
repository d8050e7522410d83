#!/usr/bin/env bash
# Pictures of every page, dialog and message box into docs/screenshots/, on the offscreen platform (no
# display needed). Usage: scripts/screenshots.sh [--language LL] [build folder]
#   docs/screenshots/                  English at scale 1 and 2 (the user guide shows these)
#   docs/screenshots/dark/, high-contrast/
#                                      English in a dark and a high-contrast desktop scheme, scale 1
#   docs/screenshots/11pt/, 14pt/      English with the desktop's font at 11 and 14 pt, scale 1
#   docs/screenshots/de/ (and its dark/, high-contrast/, 11pt/, 14pt/)
#                                      the same in German, scale 1
# With a language (de, fr, es, nl, it, pl) only that language's pictures are made, in docs/screenshots/LL/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
language=
if [ "${1:-}" = "--language" ]; then
    language=$2
    shift 2
fi
build=${1:-$root/build/screenshots}
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPADMIST_BUILD_TESTS=OFF \
    -DPADMIST_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target padmist-screenshots
# A desktop-sized screen: the offscreen platform's own is 800 x 600, which at scale 2 leaves message
# boxes only 400 pixels to wrap their text in.
screen=$(mktemp --suffix=.json)
trap 'rm -f "$screen"' EXIT
cat >"$screen" <<'JSON'
{ "screens": [ { "name": "screenshots", "x": 0, "y": 0, "width": 1920, "height": 1200,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
JSON

# shoot FOLDER SCALE [LANGUAGE] [--scheme S] [--font-size N]: one set, replacing the folder's pictures
# of that scale.
shoot() {
    local out=$1 scale=$2
    shift 2
    mkdir -p "$out"
    rm -f "$out"/*@"${scale}"x.png
    QT_QPA_PLATFORM="offscreen:configfile=$screen" QT_SCALE_FACTOR=$scale \
        "$build/tools/screenshots/padmist-screenshots" "$out" "@${scale}x" "$@"
}

# variants FOLDER [LANGUAGE]: the schemes and font sizes, at scale 1.
variants() {
    local out=$1
    shift
    for scheme in dark high-contrast; do
        shoot "$out/$scheme" 1 "$@" --scheme "$scheme"
    done
    for points in 11 14; do
        shoot "$out/${points}pt" 1 "$@" --font-size "$points"
    done
}

out="$root/docs/screenshots"
if [ -n "$language" ]; then
    shoot "$out/$language" 1 "$language"
    variants "$out/$language" "$language"
    echo "Screenshots in $out/$language"
    exit 0
fi
for scale in 1 2; do
    shoot "$out" "$scale"
done
variants "$out"
shoot "$out/de" 1 de
variants "$out/de" de
echo "Screenshots in $out"
