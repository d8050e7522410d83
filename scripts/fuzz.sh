#!/usr/bin/env bash
# Builds one libFuzzer target with clang (ASan + UBSan) and runs it.
# Usage: scripts/fuzz.sh <target> [seconds]     targets: see fuzz/CMakeLists.txt
# The growing corpus lives in build/fuzz/corpus/<target>; the committed seeds in fuzz/seeds/<target>.
# Findings (crash-*, leak-*, timeout-*) are written to build/fuzz/findings/<target>/.
set -euo pipefail

target="${1:?usage: scripts/fuzz.sh <target> [seconds]}"
seconds="${2:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"

"$root/scripts/deps.sh" test

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DPADMIST_BUILD_FUZZ=ON -DPADMIST_BUILD_TESTS=OFF -DPADMIST_BUILD_BENCH=OFF
fi
cmake --build "$build" -j2 --target "$target"

corpus="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$corpus" "$findings"
seeds=()
if [ -d "$root/fuzz/seeds/$target" ]; then
    seeds=("$root/fuzz/seeds/$target")
fi
exec "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "${seeds[@]}"
