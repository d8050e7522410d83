#!/bin/bash
# The kernel rig's user units scenario, run by the second boot's systemd (guest-systemd.sh) as a
# system service: the package's padmist-update-check units, installed as the .deb installs them, in a
# real user manager (user@UID.service) of a user in the dialout group. The user turns them on as the
# unit's comment says; the timer must be waiting for its next daily run, and a microphone plugged in
# must start the service through the path unit: a check against a local update service that
# downloads the newer file, finds the microphone, tells no one (no notification service here) and
# exits 0, without flashing anything. Unplugging starts it again. Writes /rig/user_units.log, one
# line to results.txt and "finished.user_units", then powers off.
set -u
R=/rig
# shellcheck source=/dev/null
. "$R/config"
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export LANG=C.UTF-8 HOME=/root
W=/run/rig
G=/sys/kernel/config/usb_gadget
MICSIM=$BUILD/tools/micsim/padmist-micsim
UNIT=padmist-update-check
mkdir -p "$W"
# shellcheck source=guest-lib.sh
. "$SRC/tests/kernel/guest-lib.sh"

fail() {
    echo "FAIL: $*"
    exit 1
}

USER_HOME=$(getent passwd "$RIG_USER" | cut -d: -f6)
USER_DATA=$USER_HOME/.local/share/Harlune/Padmist
# as_user COMMAND...: the command as the user, with the environment a login gives systemctl --user.
as_user() {
    setpriv --reuid="$RIG_UID" --regid="$RIG_UID" --init-groups \
        env -i HOME="$USER_HOME" USER="$RIG_USER" LOGNAME="$RIG_USER" PATH="$PATH" LANG="$LANG" \
        XDG_RUNTIME_DIR="/run/user/$RIG_UID" DBUS_SESSION_BUS_ADDRESS="unix:path=/run/user/$RIG_UID/bus" "$@"
}
# prop UNIT PROPERTY: one property of a unit of the user's manager, its value only.
prop() { as_user systemctl --user show -p "$2" --value "$1"; }
# ran_once_more ID: a run other than invocation ID has ended, well or not (its result is checked after).
ran_once_more() {
    [ "$(prop "$UNIT.service" InvocationID)" != "$1" ] &&
        [[ $(prop "$UNIT.service" ActiveState) =~ ^(inactive|failed)$ ]] &&
        [ "$(prop "$UNIT.service" ExecMainExitTimestampMonotonic)" != 0 ]
}
service_journal() { journalctl --no-pager -o cat "_SYSTEMD_USER_UNIT=$UNIT.service"; }

scenario_user_units() {
    udevadm settle --timeout=120 || echo "udevadm settle timed out"
    # The update service, as the other tests serve it: a newer firmware file than the microphone's 1.20.
    local service=$W/service/updates/firmware
    mkdir -p "$service/get"
    { printf 'usec'; head -c 16384 /dev/urandom; } >"$service/get/5081_T_AB_1_40.bin.uld"
    echo 5081_T_AB_1_40.bin.uld >"$service/lst"
    python3 -u -m http.server --bind 127.0.0.1 --directory "$W/service" 0 >"$R/user_units-http.log" 2>&1 &
    wait_for 60 grep -q 'port [0-9]' "$R/user_units-http.log" || fail "the update service did not start"
    local port
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$R/user_units-http.log" | head -1)
    as_user mkdir -p "$USER_DATA"
    printf '[General]\r\nharluneServerURL=http://127.0.0.1:%s/\r\n' "$port" | as_user tee "$USER_DATA/options.ini" >/dev/null

    systemctl start "user@$RIG_UID.service" || fail "user@$RIG_UID.service did not start"
    systemctl status --no-pager "user@$RIG_UID.service" | head -12
    as_user systemctl --user enable --now "$UNIT.timer" "$UNIT.path" ||
        fail "systemctl --user enable --now $UNIT.timer $UNIT.path failed"
    as_user systemctl --user list-timers --all --no-pager | tee "$W/timers.txt"
    grep -q "$UNIT.timer *$UNIT.service" "$W/timers.txt" || fail "list-timers does not show $UNIT.timer activating $UNIT.service"
    # Daily with up to an hour's random delay: the next run is less than 25 hours away.
    local next now
    next=$(prop "$UNIT.timer" NextElapseUSecRealtime)
    now=$(date +%s)
    echo "the timer's next run: $next, now: $(date)"
    next=$(date -d "$next" +%s) || fail "the timer has no next run"
    [ "$next" -gt "$now" ] && [ "$next" -le $((now + 25 * 3600)) ] ||
        fail "the timer's next run is not within a day of now: in $((next - now)) s"
    [ "$(prop "$UNIT.path" ActiveState)" = active ] || fail "$UNIT.path is not active"
    # Turning them on ran nothing: what runs next is the path unit's doing.
    [ "$(prop "$UNIT.service" ExecMainStartTimestampMonotonic)" = 0 ] || fail "the service ran before any plug-in"

    local before timer_ran
    before=$(prop "$UNIT.service" InvocationID)
    timer_ran=$(prop "$UNIT.timer" LastTriggerUSec)
    start_mic u dummy_udc.0 23dc 5081 SN000123 --name "Room 12" || fail "padmist-micsim did not start"
    wait_acm u >/dev/null || fail "no ttyACM for the gadget within 60 s"
    ls -l /dev/serial/by-id/
    wait_for 120 ran_once_more "$before" || fail "plugging the microphone in did not start $UNIT.service"
    as_user systemctl --user status --no-pager "$UNIT.path" "$UNIT.service" "$UNIT.timer"
    echo "----- the service's output"
    service_journal | tee "$W/run1.txt"
    [ "$(prop "$UNIT.service" Result)" = success ] && [ "$(prop "$UNIT.service" ExecMainStatus)" = 0 ] ||
        fail "$UNIT.service ended with $(prop "$UNIT.service" Result), status $(prop "$UNIT.service" ExecMainStatus)"
    [ "$(prop "$UNIT.timer" LastTriggerUSec)" = "$timer_ran" ] ||
        fail "the timer ran the service ($(prop "$UNIT.timer" LastTriggerUSec)), not the path unit"
    grep -q "^Update service: offers 5081_T_AB_1_40.bin.uld (1.40)" "$W/run1.txt" ||
        fail "the check did not get the update service's offer"
    grep -q "^COM1 SN000123: firmware 1.20, update available" "$W/run1.txt" ||
        fail "the check did not find the plugged-in microphone with its update"
    grep -q "^COM1 SN000123: desktop notification not shown" "$W/run1.txt" ||
        fail "the check did not say that nobody could be told"
    cmp "$service/get/5081_T_AB_1_40.bin.uld" "$USER_DATA/5081_T_AB_1_40.bin.uld" ||
        fail "the newer file is not in the user's data folder as the service sent it"
    echo "----- the program's log"
    cat "$USER_DATA/diagnostic.log"
    grep -q "check-update --notify --skip-metered" "$USER_DATA/diagnostic.log" &&
        grep -q "padmist-cli ended with status 0" "$USER_DATA/diagnostic.log" ||
        fail "the program's own log does not show the check ending with status 0"

    # It never flashes: no loader command reached the microphone, which still has its firmware.
    echo "----- the microphone received"
    cat "$R/u.bytes"
    grep -q summary "$R/u.bytes" || fail "the microphone was never asked for its summary"
    ! grep -qi uload "$R/u.bytes" "$R/mic-u.log" || fail "the service sent the microphone into its loader"
    grep -qx firmware=1.20 "$W/u.state" || fail "the microphone's firmware changed: $(grep firmware "$W/u.state")"

    # Going away starts it too.
    before=$(prop "$UNIT.service" InvocationID)
    mic u unplug
    wait_gone u || fail "the gadget did not leave"
    wait_for 120 ran_once_more "$before" || fail "unplugging the microphone did not start $UNIT.service"
    [ "$(prop "$UNIT.service" Result)" = success ] && [ "$(prop "$UNIT.service" ExecMainStatus)" = 0 ] ||
        fail "the run after the unplug ended with $(prop "$UNIT.service" Result), status $(prop "$UNIT.service" ExecMainStatus)"
    echo "----- the user manager's journal"
    journalctl --no-pager -o short-monotonic "_UID=$RIG_UID"
    echo "----- requests to the update service"
    cat "$R/user_units-http.log"
    stop_mic u
}

start=$(date +%s)
echo "rig: scenario user_units"
(scenario_user_units) >"$R/user_units.log" 2>&1
rc=$?
if [ $rc -eq 0 ]; then
    echo "PASS user_units ($(($(date +%s) - start)) s)" >>"$R/results.txt"
else
    echo "FAIL user_units ($(($(date +%s) - start)) s): $(grep -h '^FAIL:' "$R/user_units.log" | head -1)" >>"$R/results.txt"
    journalctl --no-pager -b >"$R/user_units-journal.log" 2>&1
fi
echo "rig: $(tail -1 "$R/results.txt")"
touch "$R/finished.user_units"
sync
echo o >/proc/sysrq-trigger
sleep 30
