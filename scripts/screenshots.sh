#!/usr/bin/env bash
# Pictures of every page, dialog and message box at scale 1 and 2 into docs/screenshots/, on the
# offscreen platform (no display needed). Usage: scripts/screenshots.sh [--language LL] [build folder]
# With a language (de, fr, es, nl, it, pl) the pictures show that translation, in docs/screenshots/LL/.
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
out="$root/docs/screenshots${language:+/$language}"
mkdir -p "$out"
# A desktop-sized screen: the offscreen platform's own is 800 x 600, which at scale 2 leaves message
# boxes only 400 pixels to wrap their text in.
screen=$(mktemp --suffix=.json)
trap 'rm -f "$screen"' EXIT
cat >"$screen" <<'JSON'
{ "screens": [ { "name": "screenshots", "x": 0, "y": 0, "width": 1920, "height": 1200,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
JSON
for scale in 1 2; do
    QT_QPA_PLATFORM="offscreen:configfile=$screen" QT_SCALE_FACTOR=$scale \
        "$build/tools/screenshots/padmist-screenshots" "$out" "@${scale}x" $language
done
echo "Screenshots in $out"
