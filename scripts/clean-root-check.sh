#!/usr/bin/env bash
# Runs the README's two commands on a clean Debian 12 root, as a new user would on a fresh machine:
#   1. ./scripts/run.sh as a normal user who has sudo, its window on a display outside the root; closed
#      once the window is shown (a screenshot is kept);
#   2. ./scripts/test.sh as root, every test of both builds; the tests that cannot run inside a chroot
#      are listed with the reason, and any other skipped test fails the check.
# Each command gets a root of its own, made by mmdebstrap (minbase: Essential and Priority required
# packages and apt) from this machine's own apt sources, and a fresh clone of this repository's HEAD.
# Takes about an hour on two cores; run by hand, as root (or it asks sudo).
# Usage: scripts/clean-root-check.sh [work folder]   (default build/clean-root; emptied first)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$repo/build/clean-root}

if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi
"$repo/scripts/deps.sh" clean-root

# Tests that cannot run here, and why. A skipped test that is not named here fails the check.
# Each line: a pattern for the CTest name ("Suite.Case" for a GoogleTest case), a tab, the reason.
allowed_skips=$(
    cat <<'EOF'
UdevPortSource\.PassesListOnlyAcmNodes|UdevPortSource\.ChangeWatchNeverBlocks	no udevd runs in a chroot, and the machine's udev events do not reach it
OptionsTest\.UnwritableFolderRaises	the README's test command runs as root here, and root may write into a read-only folder
EOF
)

log() { printf '\n=== %s: %s\n' "$(date +%H:%M:%S)" "$*"; }

mounted=()
xvfb_pid=""
cleanup() {
    set +e
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R -l "${mounted[$i]}" 2>/dev/null
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The root's /proc, /sys, /dev and a /tmp of its own, like a booted machine's.
mount_root() {
    local r=$1
    mount -t proc proc "$r/proc" && mounted+=("$r/proc")
    mount -t sysfs sysfs "$r/sys" && mounted+=("$r/sys")
    mount --rbind /dev "$r/dev" && mount --make-rslave "$r/dev" && mounted+=("$r/dev")
    mount -t tmpfs -o mode=1777 tmpfs "$r/tmp" && mounted+=("$r/tmp")
    mount -t tmpfs -o mode=755 tmpfs "$r/run" && mounted+=("$r/run")
    # Packages downloaded once for both roots.
    mkdir -p "$work/apt-archives/partial"
    mount --bind "$work/apt-archives" "$r/var/cache/apt/archives" && mounted+=("$r/var/cache/apt/archives")
}

in_root() {
    local r=$1
    shift
    chroot "$r" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

rm -rf "$work"
mkdir -p "$work"
started=$(date +%s)

log "fresh clone of $(git -C "$repo" rev-parse --short HEAD)"
git clone --quiet --no-local "$repo" "$work/clone"

log "clean Debian 12 root (mmdebstrap, minbase) from this machine's apt sources"
sources=()
[ -s /etc/apt/sources.list ] && sources+=(/etc/apt/sources.list)
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || { echo "no apt sources on this machine" >&2; exit 1; }
# The machine's own apt settings that reach its sources (for example a mirror's time checks).
aptopts=()
for f in /etc/apt/apt.conf /etc/apt/apt.conf.d/*; do
    [ -f "$f" ] && grep -q '^[[:space:]]*Acquire::' "$f" && aptopts+=(--aptopt="$f")
done
# sudo, because the README says a normal user runs run.sh with it.
mmdebstrap --variant=minbase --include=sudo,debian-archive-keyring "${aptopts[@]}" bookworm "$work/base" "${sources[@]}" \
    >"$work/mmdebstrap.log" 2>&1 || { tail -n 30 "$work/mmdebstrap.log" >&2; exit 1; }
# mmdebstrap's sources name the files' contents; the root keeps them, so apt-get inside reads the same.
cp -a "$work/base" "$work/run-root"
mv "$work/base" "$work/test-root"

# --- 1. run.sh as a normal user with sudo ---------------------------------------------------------
r="$work/run-root"
mount_root "$r"
in_root "$r" useradd --create-home --shell /bin/bash teacher
echo 'teacher ALL=(ALL) NOPASSWD: ALL' >"$r/etc/sudoers.d/teacher"
chmod 0440 "$r/etc/sudoers.d/teacher"
cp -a "$work/clone" "$r/home/teacher/padmist"
in_root "$r" chown -R teacher:teacher /home/teacher/padmist

# The display lives outside the root, so that nothing run.sh did not install is inside it.
display=:97
rm -f /tmp/.X11-unix/X97 /tmp/.X97-lock
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -S /tmp/.X11-unix/X97 ] && break; sleep 0.1; done
[ -S /tmp/.X11-unix/X97 ] || { cat "$work/xvfb.log" >&2; exit 1; }
mkdir -p "$r/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$r/tmp/.X11-unix" && mounted+=("$r/tmp/.X11-unix")

log "run.sh as teacher (installs with sudo, builds, starts the window)"
uid=$(in_root "$r" id -u teacher)
gid=$(in_root "$r" id -g teacher)
chroot --userspec="$uid:$gid" --groups="$gid" "$r" /usr/bin/env -i HOME=/home/teacher USER=teacher LOGNAME=teacher \
    LANG=C.UTF-8 DISPLAY="$display" PATH=/usr/local/bin:/usr/bin:/bin \
    bash -c 'cd ~/padmist && exec ./scripts/run.sh' >"$work/run.log" 2>&1 &
run_pid=$!
title="Harlune Microphone Settings"
shown=""
while kill -0 "$run_pid" 2>/dev/null; do
    if xwininfo -display "$display" -root -tree 2>/dev/null | grep -q "\"$title\""; then
        shown=1
        break
    fi
    sleep 2
done
if [ -z "$shown" ]; then
    wait "$run_pid" || true
    tail -n 40 "$work/run.log" >&2
    echo "FAILED: run.sh ended before its window was shown" >&2
    exit 1
fi
# The demo plugs its microphone a moment after the window; give the summary time to arrive.
sleep 8
xwd -display "$display" -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$work/run-window.png"
log "window shown; screenshot in $work/run-window.png; closing it"
for pid in $(pgrep -x padmist || true); do
    [ "$(readlink "/proc/$pid/root")" = "$(realpath "$r")" ] && kill -TERM "$pid"
done
set +e
wait "$run_pid"
run_status=$?
set -e
echo "run.sh ended with status $run_status"
if [ "$run_status" -ne 0 ] && [ "$run_status" -ne 143 ]; then
    tail -n 40 "$work/run.log" >&2
    echo "FAILED: run.sh ended with status $run_status" >&2
    exit 1
fi
grep -q "Room 101" "$r/home/teacher/padmist/build/release/demo/data/Harlune/Padmist/diagnostic.log" 2>/dev/null &&
    echo "the demo's microphone was served (its name is in the program's log)"
kill "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
run_minutes=$((($(date +%s) - started) / 60))

# --- 2. test.sh as root ---------------------------------------------------------------------------
r="$work/test-root"
mount_root "$r"
cp -a "$work/clone" "$r/root/padmist"
log "test.sh as root (installs, builds twice, runs every test)"
set +e
in_root "$r" bash -c 'cd /root/padmist && exec ./scripts/test.sh' >"$work/test.log" 2>&1
test_status=$?
set -e
tail -n 5 "$work/test.log"
if [ "$test_status" -ne 0 ]; then
    grep -E "\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception|Error|error:" "$work/test.log" | tail -n 40 >&2
    echo "FAILED: test.sh ended with status $test_status (log: $work/test.log)" >&2
    exit 1
fi

# Every skipped test, against the allowed list.
log "skipped tests"
# Each GoogleTest case is a CTest test of its own, and a case that skips shows as skipped there.
skipped=$(
    for suite in ci asan; do
        sed -n "s/.*Test *#[0-9]*: \([^ ]*\) \.*\**\(Skipped\|Not Run\).*/\1\t$suite\t\2/p" \
            "$r/root/padmist/build/$suite/ctest-output.txt"
    done
)
unexpected=0
while IFS=$'\t' read -r name suite why; do
    [ -n "$name" ] || continue
    reason=""
    while IFS=$'\t' read -r pattern because; do
        if [[ "$name" =~ ^($pattern)$ ]]; then
            reason=$because
            break
        fi
    done <<<"$allowed_skips"
    if [ -n "$reason" ]; then
        echo "skipped ($suite): $name: $reason [${why}]"
    else
        echo "UNEXPECTED skip ($suite): $name: ${why}" >&2
        unexpected=1
    fi
done <<<"$skipped"
[ -n "$skipped" ] || echo "no test was skipped"
if [ "$unexpected" -ne 0 ]; then
    echo "FAILED: tests were skipped that should run in a clean root" >&2
    exit 1
fi
grep -E "tests passed, 0 tests failed out of" "$work/test.log" | sed 's/^/  /'
echo "Clean-root check passed: run.sh as a user with sudo in ${run_minutes} min, test.sh as root in \
$((($(date +%s) - started) / 60 - run_minutes)) min; logs in $work."
