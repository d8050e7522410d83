#!/usr/bin/env bash
# padmist-cli with eight simulated microphones: start to exit of `list` and of `apply` (a plan that
# changes every microphone's TalkRange and channels, alternating so every run changes something).
# Prints the median and the worst of each over N runs (default 9); `list` also with the serial ports
# polled every 50 ms as before they were read on arrival (PADMIST_DEVICE_POLLING=1), the runs of the two
# modes taking turns.
# Usage: bench/cli/cli-bench.sh <build dir> [runs]
set -euo pipefail
build=${1:?usage: cli-bench.sh <build dir> [runs]}
runs=${2:-9}
cli="$build/src/cli/padmist-cli"
sim="$build/tools/micsim/padmist-micsim"
scratch=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/bus" "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
export PADMIST_VIRTUAL_BUS="$scratch/bus" XDG_DATA_HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
for i in 1 2 3 4 5 6 7 8; do
    "$sim" --quiet --port $((10 + i)) --serial "HLBENCH$i" &
    pids+=($!)
done
for i in $(seq 50); do
    [ "$(ls "$scratch/bus"/COM*.dev 2>/dev/null | wc -l)" -eq 8 ] && break
    sleep 0.1
done

time_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
stats() { sort -n | awk '{a[NR]=$1} END {printf "median %d ms, worst %d ms (%d runs)\n", a[int((NR+1)/2)], a[NR], NR}'; }

[ "$("$cli" list --json | grep -c '"state": "ok"')" -eq 8 ] || { echo "not all eight microphones answer" >&2; exit 1; }
for _ in $(seq "$runs"); do
    echo "events $(time_ms "$cli" list)"
    echo "polling $(time_ms env PADMIST_DEVICE_POLLING=1 "$cli" list)"
done >"$scratch/list.txt"
grep '^events' "$scratch/list.txt" | cut -d' ' -f2 | { printf 'list, 8 microphones:  '; stats; }
grep '^polling' "$scratch/list.txt" | cut -d' ' -f2 | { printf 'list, polling:        '; stats; }
for r in $(seq "$runs"); do
    if ((r % 2)); then level=2; ch="B,A"; else level=4; ch="A,B"; fi
    printf '[default]\ntalk-range = %s\nchannels = %s\n' "$level" "$ch" >"$scratch/plan.ini"
    time_ms "$cli" apply "$scratch/plan.ini"
done | { printf 'apply, 8 microphones: '; stats; }
