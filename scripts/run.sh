#!/usr/bin/env bash
# Builds the program and starts it. Extra arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" run
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPADMIST_BUILD_TESTS=OFF -DPADMIST_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel
if [ -x "$root/scripts/demo.sh" ] && [ "${PADMIST_NO_DEMO:-}" = "" ]; then
    exec "$root/scripts/demo.sh" "$build" "$@"
fi
exec "$build/src/ui/padmist" "$@"
