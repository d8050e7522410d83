#!/bin/bash
# The kernel rig's guest: PID 1 after the initramfs made the host's root ours. Starts udevd with the
# package's rule, a system bus and ModemManager as the distribution starts them, then runs the
# scenarios with USB gadgets on dummy_hcd served by padmist-micsim, and powers off. Results go to /rig
# (a folder of the host): results.txt (one PASS or FAIL line per scenario), one log per scenario, and
# the file "finished" once every scenario ran.
set -u
R=/rig
# shellcheck source=/dev/null
. "$R/config"
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export LANG=C.UTF-8 HOME=/root
# devtmpfs lacks what a service manager would add; the process substitution below needs /dev/fd.
ln -s /proc/self/fd /dev/fd 2>/dev/null
exec > >(tee -a "$R/guest.log" >/dev/console) 2>&1

W=/run/rig # the guest's own scratch space
G=/sys/kernel/config/usb_gadget
MICSIM=$BUILD/tools/micsim/padmist-micsim
CLI=$BUILD/src/cli/padmist-cli
WATCH=$BUILD/tests/kernel/padmist-rig-watch
RULE=$SRC/packaging/udev/70-padmist.rules

say() { echo "rig: $*"; }
poweroff_now() {
    sync
    echo o >/proc/sysrq-trigger
    sleep 30
}

# ---------------------------------------------------------------- system
mount -t tmpfs -o mode=0755 tmpfs /run
# The overlay's own /tmp is already writable (its upper layer is a tmpfs); a tmpfs mounted over it
# would hide a source or build tree that lives in the host's /tmp, as a fresh clone there does.
mkdir -p /dev/pts /dev/shm "$W"
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t configfs configfs /sys/kernel/config
hostname padmist-rig

install_rule() {
    cp "$RULE" /etc/udev/rules.d/70-padmist.rules && udevadm control --reload
}
remove_rule() {
    rm -f /etc/udev/rules.d/70-padmist.rules /lib/udev/rules.d/70-padmist.rules && udevadm control --reload
}

setup_system() {
    # A rule installed on the host by the package would decide the case without the rule for us.
    rm -f /lib/udev/rules.d/70-padmist.rules
    install_rule 2>/dev/null || cp "$RULE" /etc/udev/rules.d/70-padmist.rules
    /lib/systemd/systemd-udevd --daemon || return 1
    udevadm control --reload
    udevadm trigger --type=subsystems --action=add
    udevadm trigger --type=devices --action=add
    udevadm settle --timeout=120 || say "udevadm settle timed out"
    mkdir -p /run/dbus
    dbus-daemon --system --fork || return 1
    # As its unit starts it (Type=dbus, ExecStart=/usr/sbin/ModemManager), without a service manager.
    start_mm || return 1
    say "udevd, dbus-daemon and ModemManager are up"
}

# start_mm [OPTIONS]: (re)starts ModemManager, as its unit does without options. RIG_MM_ARGS (in the
# config) adds options to every start, --log-level=DEBUG to see why it leaves a port alone.
start_mm() {
    if [ -f "$W/mm.pid" ]; then
        kill "$(cat "$W/mm.pid")" 2>/dev/null
        wait_for 20 bash -c "! kill -0 $(cat "$W/mm.pid") 2>/dev/null"
    fi
    # shellcheck disable=SC2086
    /usr/sbin/ModemManager ${RIG_MM_ARGS:-} "$@" >>"$R/modemmanager.log" 2>&1 &
    echo $! >"$W/mm.pid"
    wait_for 60 mmcli -L >/dev/null 2>&1 || { say "ModemManager did not come on the bus"; return 1; }
}

# wait_for, and the gadgets and simulated microphones (make_gadget, start_mic, mic, acm_of, ...).
# shellcheck source=guest-lib.sh
. "$SRC/tests/kernel/guest-lib.sh"

# ---------------------------------------------------------------- scenarios
cli() {
    XDG_DATA_HOME=$W/data HOME=$W/home "$CLI" "$@"
}
# In the background as `(cli_exec ...) &`: $! is then padmist-cli itself, for kill.
cli_exec() {
    XDG_DATA_HOME=$W/data HOME=$W/home exec "$CLI" "$@"
}
# Inside a scenario: ends it as failed with the reason (run_scenario puts it in results.txt).
fail() {
    echo "FAIL: $*"
    exit 1
}

. "$SRC/tests/kernel/guest-scenarios.sh"

run_scenario() {
    local name=$1 log=$R/$1.log start rc
    start=$(date +%s)
    say "scenario $name"
    ("scenario_$name") >"$log" 2>&1
    rc=$?
    # The programs' own diagnostic log, as it stood after the scenario.
    cp "$W/data/Harlune/Padmist/diagnostic.log" "$R/$name.diagnostic.log" 2>/dev/null
    if [ $rc -eq 0 ]; then
        echo "PASS $name ($(($(date +%s) - start)) s)" >>"$R/results.txt"
    else
        echo "FAIL $name ($(($(date +%s) - start)) s): $(grep -h '^FAIL:' "$log" | head -1)" >>"$R/results.txt"
    fi
    say "$(tail -1 "$R/results.txt")"
}

if ! setup_system; then
    echo "FAIL setup: the guest's udevd, system bus or ModemManager did not start" >>"$R/results.txt"
    touch "$R/finished"
    poweroff_now
fi
for s in ${SCENARIOS:-$ALL_SCENARIOS}; do
    run_scenario "$s"
done
touch "$R/finished"
say "done"
poweroff_now
