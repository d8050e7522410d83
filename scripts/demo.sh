#!/usr/bin/env bash
# Starts the program as a self-contained demo: a data folder and a virtual USB bus of its own, and one
# simulated microphone plugged in a moment after the window appears. Everything it started is stopped
# when the window closes. Usage: scripts/demo.sh <build folder> [program arguments...]
set -euo pipefail
build=${1:?usage: demo.sh <build folder> [arguments...]}
shift
program="$build/src/ui/padmist"
simulator="$build/tools/micsim/padmist-micsim"
for f in "$program" "$simulator"; do
    [ -x "$f" ] || { echo "demo: $f is missing; build first" >&2; exit 1; }
done

demo="$build/demo"
data="$demo/data"        # kept after the run, so its log can be read
mkdir -p "$data"
bus=$(mktemp -d "${TMPDIR:-/tmp}/padmist-bus.XXXXXX")
app_pid=""
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    rm -rf "$bus"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export XDG_DATA_HOME="$data"
export PADMIST_VIRTUAL_BUS="$bus"
log="$data/Harlune/Padmist/diagnostic.log"
lines_before=0
[ -f "$log" ] && lines_before=$(grep -c 'Started\. v' "$log" || true)

"$program" "$@" &
app_pid=$!

# The window is up once this run's start line is in the log.
for _ in $(seq 1 100); do
    if [ -f "$log" ] && [ "$(grep -c 'Started\. v' "$log" || true)" -gt "$lines_before" ]; then
        break
    fi
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
sleep 1.5
if kill -0 "$app_pid" 2>/dev/null; then
    "$simulator" --bus "$bus" --name "Room 101" --serial "HL50810042" --firmware "1.20" --battery 64 \
        --quiet &
    sim_pid=$!
fi

set +e
wait "$app_pid"
status=$?
set -e
app_pid=""
exit "$status"
