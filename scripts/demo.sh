#!/usr/bin/env bash
# Starts the program as a self-contained demo: a data folder and a virtual USB bus of its own, one
# simulated microphone plugged in a moment after the window appears, and a local update service on
# 127.0.0.1 that offers a firmware newer than the microphone's, so "Update Now" flashes it. Everything
# it started is stopped when the window closes. Usage: scripts/demo.sh <build folder> [program arguments...]
set -euo pipefail
build=${1:?usage: demo.sh <build folder> [arguments...]}
shift
# Absolute, because XDG_DATA_HOME must be: a relative one is ignored and the user's own folder used.
build=$(cd "$build" && pwd)
program="$build/src/ui/padmist"
simulator="$build/tools/micsim/padmist-micsim"
for f in "$program" "$simulator"; do
    [ -x "$f" ] || { echo "demo: $f is missing; build first" >&2; exit 1; }
done
offered="5081_T_AB_1_30.bin.uld"   # newer than the simulated microphone's 1.20
[ -f "$build/samples/$offered" ] || { echo "demo: $build/samples/$offered is missing; build first" >&2; exit 1; }

demo="$build/demo"
data="$demo/data"        # kept after the run, so its log can be read
mkdir -p "$data"
bus=$(mktemp -d "${TMPDIR:-/tmp}/padmist-bus.XXXXXX")
site=$(mktemp -d "${TMPDIR:-/tmp}/padmist-updates.XXXXXX")
app_pid=""
sim_pid=""
web_pid=""
cleanup() {
    # A stopped process's status is not a failure here: every step runs.
    set +e
    for pid in "$sim_pid" "$app_pid" "$web_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$bus" "$site"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The update service: the two paths the program asks for, served by Python's static file server on a
# free port of the loopback interface. Only www is served; the server's own log lies beside it.
mkdir -p "$site/www/updates/firmware/get"
cp "$build/samples/$offered" "$site/www/updates/firmware/get/"
printf '%s\n' "$offered" >"$site/www/updates/firmware/lst"
python3 -u -m http.server --bind 127.0.0.1 --directory "$site/www" 0 >"$site/server.log" 2>&1 &
web_pid=$!
port=""
for _ in $(seq 1 50); do
    port=$(sed -n 's/.* port \([0-9][0-9]*\).*/\1/p' "$site/server.log" | head -n 1)
    [ -n "$port" ] && break
    kill -0 "$web_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$port" ] || { echo "demo: the local update service did not start" >&2; cat "$site/server.log" >&2; exit 1; }

# The demo's options.ini names that service; every other line of it is kept.
mkdir -p "$data/Harlune/Padmist"
python3 - "$data/Harlune/Padmist/options.ini" "http://127.0.0.1:$port/" <<'PY'
import sys
path, url = sys.argv[1], sys.argv[2]
try:
    with open(path, encoding="utf-8-sig") as f:
        lines = f.read().splitlines()
except FileNotFoundError:
    lines = []
out, section, done = [], "", False
for line in lines:
    stripped = line.strip()
    if stripped.startswith("[") and stripped.endswith("]"):
        if section.lower() == "general" and not done:
            out.append("harluneServerURL=" + url)
            done = True
        section = stripped[1:-1].strip()
    elif section.lower() == "general" and stripped.split("=", 1)[0].strip().lower() == "harluneserverurl":
        continue
    out.append(line)
if not done:
    if section.lower() != "general":
        out.append("[General]")
    out.append("harluneServerURL=" + url)
with open(path, "w", encoding="utf-8", newline="\r\n") as f:
    f.write("\n".join(out) + "\n")
PY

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
