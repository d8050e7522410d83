#!/usr/bin/env bash
# Pictures of every page and dialog at scale 1 and 2 into docs/screenshots/, on the offscreen platform
# (no display needed). Usage: scripts/screenshots.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPADMIST_BUILD_TESTS=OFF \
    -DPADMIST_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target padmist-screenshots
out="$root/docs/screenshots"
mkdir -p "$out"
for scale in 1 2; do
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale "$build/tools/screenshots/padmist-screenshots" "$out" "@${scale}x"
done
echo "Screenshots in $out"
