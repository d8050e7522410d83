# The kernel rig's scenarios, sourced by guest-rig.sh. Each scenario_<name> runs in a subshell with
# its output in /rig/<name>.log, and ends with `fail <why>` or returns 0. They run in the order of
# ALL_SCENARIOS and build on each other only through the microphones they leave plugged in: mic "a"
# (teacher, 23dc:5081, SN000123) stays plugged in from udev_list on.
# shellcheck shell=bash
ALL_SCENARIOS="udev_list udev_properties plug_two unplug_during_set update modemmanager bench window"

# json_check FILE PYTHON-EXPRESSION: the expression over `mics` (the list's microphones) must hold.
json_check() {
    python3 - "$1" "$2" <<'PY'
import json, sys
mics = json.load(open(sys.argv[1]))["microphones"]
ok = eval(sys.argv[2])
if not ok:
    print("the list does not satisfy:", sys.argv[2])
sys.exit(0 if ok else 1)
PY
}

scenario_udev_list() {
    start_mic a dummy_udc.0 23dc 5081 SN000123 --name "Room 12" || fail "padmist-micsim did not start"
    local acm
    acm=$(wait_acm a) || fail "no ttyACM for the gadget within 60 s"
    echo "gadget a is $acm"
    cli list --json >"$W/list.json" || { cat "$W/list.json"; fail "padmist-cli list failed"; }
    cat "$W/list.json"
    # COM numbers: ttyACM<n> is COM<n+1>.
    local port=$((${acm#/dev/ttyACM} + 1))
    json_check "$W/list.json" "len(mics) == 1 and mics[0]['port'] == $port and mics[0]['devicePath'] == '$acm' \
        and mics[0]['vendorId'] == '23DC' and mics[0]['productId'] == '5081' and mics[0]['kind'] == 'teacher' \
        and mics[0]['state'] == 'ok' and mics[0]['serialNumber'] == 'SN000123' and mics[0]['name'] == 'Room 12'" ||
        fail "padmist-cli list --json did not report the gadget as udev sees it"
    grep -q 'summary' "$R/a.bytes" || fail "the microphone never received the summary command"
}

scenario_udev_properties() {
    local acm
    acm=$(acm_of a) || fail "mic a is not plugged in"
    udevadm info --query=all --name="$acm" >"$W/info.txt"
    cat "$W/info.txt"
    grep -qx 'E: ID_MM_DEVICE_IGNORE=1' "$W/info.txt" || fail "udev did not give $acm ModemManager's ignore flag"
    grep -Eq '^(G: uaccess|E: (CURRENT_)?TAGS=.*:uaccess:)' "$W/info.txt" || fail "udev did not tag $acm for local users (uaccess)"
    local key
    for key in ID_VENDOR_ID=23dc ID_MODEL_ID=5081 ID_SERIAL_SHORT=SN000123; do
        grep -qx "E: $key" "$W/info.txt" || fail "udev does not report the gadget's $key"
    done
    # Without a login manager nobody holds the seat, so the tag grants no one anything here: the node
    # keeps the distribution's owner and mode, which the package's documentation names for that case.
    stat -c 'node %n: %U:%G %a' "$acm"
}

# Every "added" and "removed" line of the watch, in order, without time stamps.
watch_events() { sed -n 's/^[0-9]* \(added COM[0-9]*\|removed COM[0-9]*\).*/\1/p' "$W/watch.out"; }
watch_has() { [ "$(grep -c " $1\$\| $1 " "$W/watch.out")" -ge "${2:-1}" ]; }

scenario_plug_two() {
    acm_of a >/dev/null || fail "mic a is not plugged in"
    "$WATCH" >"$W/watch.out" 2>"$W/watch.err" &
    # Not local: the EXIT trap runs after the function, in the scenario's subshell. On a failure too, the
    # watch must not go on holding COM1, nor mic b its controller, for the scenarios after this one.
    watch=$!
    trap 'kill "$watch" 2>/dev/null; stop_mic b' EXIT
    wait_for 30 grep -q 'summary COM1 SN000123' "$W/watch.out" || fail "the watch never read mic a's summary"
    start_mic b dummy_udc.1 23dc 5088 SN000456 --name "Pupil 3" || fail "padmist-micsim b did not start"
    wait_acm b >/dev/null || fail "no ttyACM for gadget b"
    wait_for 30 watch_has "added COM2" || fail "the monitor did not report mic b"
    mic a unplug
    wait_for 30 watch_has "removed COM1" || fail "the monitor did not report mic a's unplug"
    mic a plug
    wait_for 30 watch_has "added COM1" 2 || fail "the monitor did not report mic a's return"
    mic b unplug
    wait_for 30 watch_has "removed COM2" || fail "the monitor did not report mic b's unplug"
    sleep 2 # anything reported twice would come now
    kill "$watch"
    wait "$watch"
    cat "$W/watch.out" "$W/watch.err"
    local got want
    got=$(watch_events | tr '\n' ' ')
    want="added COM1 added COM2 removed COM1 added COM1 removed COM2 "
    [ "$got" = "$want" ] || fail "monitor events: got '$got', want '$want'"
    stop_mic b
}

scenario_unplug_during_set() {
    acm_of a >/dev/null || fail "mic a is not plugged in"
    # The reply comes 4 s late: the unplug falls between the command and its reply.
    mic a "delay 4000"
    : >"$R/a.bytes"
    local start rc
    start=$(date +%s)
    (cli_exec --timeout 30 set --port 1 --name Unplugged --yes >"$W/set.out" 2>&1) &
    local setpid=$!
    wait_for 30 grep -q 'RENAME' "$R/a.bytes" || { kill $setpid; fail "the name never reached the microphone"; }
    mic a unplug
    wait_for 40 bash -c "! kill -0 $setpid 2>/dev/null" || { kill -9 $setpid; fail "padmist-cli set hung after the unplug"; }
    wait $setpid
    rc=$?
    cat "$W/set.out"
    echo "exit $rc after $(($(date +%s) - start)) s"
    [ $rc -ne 0 ] || fail "padmist-cli set reported success for an unplugged microphone"
    grep -q 'COM1' "$W/set.out" || fail "the failure does not name the microphone's port"
    mic a "delay 0"
    mic a plug
    wait_acm a >/dev/null || fail "mic a did not come back"
    cli list --json >"$W/list.json"
    cat "$W/list.json"
    json_check "$W/list.json" "len(mics) == 1 and mics[0]['state'] == 'ok' and mics[0]['serialNumber'] == 'SN000123'" ||
        fail "the microphone was not served after it came back"
}

# no_bytes_for SECONDS ID: the microphone receives nothing for that long.
no_bytes_for() {
    sleep "$1"
    [ ! -s "$R/$2.bytes" ] || { cat "$R/$2.bytes"; return 1; }
}
no_modem() { mmcli -L | tee /dev/stderr | grep -q 'No modems were found'; }
replug_m() {
    mic m unplug
    wait_gone m || return 1
    : >"$R/m.bytes"
    mic m plug
    wait_acm m >/dev/null
}

# A rule that tells ModemManager to process the microphone's port, as a site does for a modem its
# filter leaves out: the control case, which shows that the byte log sees ModemManager's probing.
MM_PROCESS_RULE=/etc/udev/rules.d/60-rig-mm-process.rules

scenario_modemmanager() {
    # Whatever happens, the next scenarios find the package's rule and nothing else.
    trap 'stop_mic m; rm -f "$MM_PROCESS_RULE"; install_rule' EXIT
    start_mic m dummy_udc.2 23dc 5081 SN000789 || fail "padmist-micsim m did not start"
    wait_acm m >/dev/null || fail "no ttyACM for gadget m"
    # ModemManager as its unit starts it, with the package's rule. It looks at a new port within
    # seconds of udev announcing it; give it far longer.
    no_bytes_for 20 m || fail "with the rule, ModemManager sent bytes to the microphone"
    no_modem || fail "with the rule, ModemManager lists a modem"

    # Without the rule: ModemManager's strict filter (its default since 1.18) leaves a CDC-ACM port
    # without a modem's other ports alone as well; what it did is recorded, not asserted.
    remove_rule
    replug_m || { install_rule; fail "gadget m did not come back"; }
    sleep 20
    echo "without the package's rule, ModemManager sent $(wc -l <"$R/m.bytes") reads of bytes:"
    cat "$R/m.bytes"

    # Control: told to process the port, ModemManager probes it, and the byte log shows it.
    echo 'SUBSYSTEM=="tty", ATTRS{idVendor}=="23dc", ENV{ID_MM_DEVICE_PROCESS}="1"' >"$MM_PROCESS_RULE"
    udevadm control --reload
    replug_m || { install_rule; fail "gadget m did not come back"; }
    wait_for 90 grep -q 'AT' "$R/m.bytes"
    local probed=$?
    echo "bytes ModemManager sent when told to process the port:"
    cat "$R/m.bytes"
    mmcli -L
    [ $probed -eq 0 ] || fail "ModemManager told to process the port sent nothing: the byte log would not see its probing"

    # Both rules: ModemManager processes the port despite our ignore flag, so an update is refused
    # before anything is sent, with ModemManager named. While ModemManager probes, the microphone may
    # not answer the command line's first query at all; the check is reached on a later try.
    install_rule
    replug_m || fail "gadget m did not come back"
    local acm image out="$W/mm-update.out" tries=0 rc=0
    acm=$(acm_of m) || fail "gadget m has no ttyACM"
    image=$(make_image 5081_T_AB_1_31.bin.uld 16)
    while :; do
        cli update --file "$image" --port $((${acm#/dev/ttyACM} + 1)) >"$out" 2>&1
        rc=$?
        tries=$((tries + 1))
        grep -q 'not ready for an update\|updating with' "$out" && break
        [ $tries -lt 6 ] || break
        sleep 2
    done
    cat "$out"
    if grep -q 'not ready for an update\|updating with' "$out"; then
        [ $rc -eq 1 ] && grep -q '\[FAILED\] ModemManager' "$out" ||
            fail "with a rule telling ModemManager to process the port, the update's check did not fail on it (exit $rc)"
    else
        echo "the microphone did not answer in $tries tries while ModemManager probed it: the check was not reached"
    fi
}

# make_image NAME KIB: a firmware image the loader takes ("usec" first), without the sample marker:
# the program flashes marked samples only into simulated ports, and udev's are real ones.
make_image() {
    mkdir -p "$W/fw"
    { printf 'usec'; head -c "$(($2 * 1024))" /dev/urandom; } >"$W/fw/$1"
    echo "$W/fw/$1"
}

# resent_frames BYTES FROM TO: fails, naming them, when a frame of the server (an option acknowledgement
# or a data block) reached the loader more than once in lines FROM..TO of a byte log. A frame the
# loader dropped, such as one merged with noise before it, is seen as its resent copy. Both copies end
# in the frame's bytes and END, whatever came before them.
resent_frames() {
    python3 - "$@" <<'PY'
import re, sys
path, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lines = open(path, "rb").read().split(b"\n")[first - 1:last]
# Each line: "HH:mm:ss.zzz " and the bytes of one read, "\xNN" for anything not printable.
stream = b"".join(re.sub(rb"\\x([0-9a-f]{2})", lambda m: bytes([int(m.group(1), 16)]), l[13:]) for l in lines)
frames = {f for f in stream.split(b"\xc0") if f[:2] in (b"\x00\x03", b"\x00\x06")}
resent = sorted(f for f in frames if stream.count(f + b"\xc0") > 1)
for f in resent:
    print("sent %d times: %r" % (stream.count(f + b"\xc0"), f[:24]))
print("%d frames of the server, %d of them resent" % (len(frames), len(resent)))
sys.exit(1 if resent or not frames else 0)
PY
}

scenario_update() {
    acm_of a >/dev/null || fail "mic a is not plugged in"
    local image from
    image=$(make_image 5081_T_AB_1_30.bin.uld 64)
    from=$(($(wc -l <"$R/a.bytes") + 1))
    cli --timeout 120 update --file "$image" --port 1 >"$W/update.out" 2>&1
    local rc=$?
    cat "$W/update.out"
    [ $rc -eq 0 ] || fail "padmist-cli update failed (exit $rc)"
    # Through the kernel the host's tty was still cooked when the loader's first request came, and
    # echoed it; that echo once merged with the first answer, which the loader dropped and the server
    # sent again 2 s later.
    resent_frames "$R/a.bytes" "$from" "$(wc -l <"$R/a.bytes")" || fail "the loader was sent a frame more than once"
    wait_acm a >/dev/null || fail "mic a did not come back after the flash"
    cli list --json >"$W/list.json"
    cat "$W/list.json"
    json_check "$W/list.json" "len(mics) == 1 and mics[0]['state'] == 'ok' and mics[0]['firmwareVersion'] == '1.30'" ||
        fail "the new version was not read back"

    # Killed in the middle of the transfer; a second update recovers the microphone.
    image=$(make_image 5081_T_AB_2_0.bin.uld 256)
    local keysets
    keysets=$(grep -c 'key set received' "$R/mic-a.log")
    (cli_exec --timeout 120 update --file "$image" --port 1 >"$W/update2.out" 2>&1) &
    local upd=$!
    wait_for 120 bash -c "[ \$(grep -c 'key set received' '$R/mic-a.log') -gt $keysets ]" ||
        { kill $upd; fail "the second transfer never started"; }
    sleep 1
    kill -9 $upd
    wait $upd 2>/dev/null
    echo "killed padmist-cli update in the transfer"
    ! grep -q 'flashed' <(tail -1 "$R/mic-a.log") || fail "the transfer ended before the kill: nothing was interrupted"
    # The gadget side does not see the host's port close, as a loader on a real cable: it retries
    # until its TFTP time-out and then is a microphone that needs an update. The second update
    # starts from there.
    wait_for 120 bash -c "tail -1 '$R/mic-a.log' | grep -q 'loader failed'" || fail "the loader did not give up"
    tail -5 "$R/mic-a.log"
    # A microphone that needs an update gets the base update file beside the program. A developer
    # build has a marked sample there, which the program rightly refuses for a port found through udev;
    # the package has Harlune's. The guest's own copy (its root's writable layer) stands in for that.
    make_image base.uld 32 >/dev/null
    cp "$W/fw/base.uld" "$(dirname "$CLI")/5081T.BIN.uld" || fail "cannot put a base update file beside padmist-cli"
    cli --timeout 180 update --port 1 >"$W/update3.out" 2>&1
    rc=$?
    cat "$W/update3.out"
    [ $rc -eq 0 ] || fail "the update after the killed one failed (exit $rc)"
    wait_acm a >/dev/null || fail "mic a did not come back after the second flash"
    cli list --json >"$W/list.json"
    cat "$W/list.json"
    # The base file's name carries no version: the simulated loader gives it its base version, 1.0.
    json_check "$W/list.json" "len(mics) == 1 and mics[0]['state'] == 'ok' and mics[0]['firmwareVersion'] == '1.0'" ||
        fail "the recovered microphone does not report the base version"
}

# plug_to_summary ID LABEL ROUNDS: plugs the microphone in ROUNDS times while the watch runs and
# prints the milliseconds from the plug command to the manager's summary, one a line.
plug_to_summary() {
    local id=$1 rounds=$3 t0 t1 n
    for _ in $(seq "$rounds"); do
        n=$(grep -c ' summary ' "$W/watch.out")
        t0=$(date +%s%3N)
        mic "$id" plug
        wait_for 30 bash -c "[ \$(grep -c ' summary ' '$W/watch.out') -gt $n ]" || return 1
        t1=$(grep ' summary ' "$W/watch.out" | tail -1 | cut -d' ' -f1)
        echo "$2 $((t1 - t0))"
        n=$(grep -c ' removed ' "$W/watch.out")
        mic "$id" unplug
        wait_for 30 bash -c "[ \$(grep -c ' removed ' '$W/watch.out') -gt $n ]" || return 1
        sleep 0.$((RANDOM % 10)) # plugs fall anywhere in the monitor's cycle
    done
}

# Figures, not a target: plug-in to summary through udev and, in the same guest, on the virtual bus.
scenario_bench() {
    local rounds=${RIG_BENCH_ROUNDS:-10}
    # A microphone of its own (on a's controller): what earlier scenarios left in a's state does not count.
    stop_mic a
    wait_gone a || fail "mic a did not leave"
    start_mic p dummy_udc.0 23dc 5081 SN000321 --unplugged || fail "padmist-micsim p did not start"
    "$WATCH" >"$W/watch.out" 2>&1 &
    local watch=$!
    wait_for 30 grep -q watching "$W/watch.out"
    plug_to_summary p udev "$rounds" >"$W/samples.txt" || { kill $watch; fail "a plug-in through udev was not read"; }
    kill $watch
    wait $watch

    mkdir -p "$W/bus"
    "$MICSIM" --bus "$W/bus" --serial SN000999 --unplugged --control "$W/v.ctl" --state "$W/v.state" \
        >"$R/mic-v.log" 2>&1 &
    local vpid=$!
    wait_for 30 test -p "$W/v.ctl"
    PADMIST_VIRTUAL_BUS=$W/bus "$WATCH" >"$W/watch.out" 2>&1 &
    watch=$!
    wait_for 30 grep -q watching "$W/watch.out"
    plug_to_summary v virtual-bus "$rounds" >>"$W/samples.txt" || { kill $watch $vpid; fail "a plug-in on the virtual bus was not read"; }
    kill $watch $vpid
    wait $watch $vpid
    python3 - "$W/samples.txt" <<'PY' | tee "$R/bench.txt"
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    label, ms = line.split()
    rows.setdefault(label, []).append(int(ms))
for label, v in rows.items():
    v.sort()
    p95 = v[min(len(v) - 1, round(0.95 * (len(v) - 1)))]
    print(f"{label}: n={len(v)} median={statistics.median(v):.0f} ms p95={p95} ms min={v[0]} max={v[-1]}")
PY
}

# The window (the real program, `padmist`) under Xvfb with openbox, as the window tests run it, with the
# udev port source: a microphone plugged in while it runs must appear with its name and serial number.
# What the window shows is read as a screen reader reads it (AT-SPI: each field's caption names it, the
# field's accessible name is its text); one screenshot goes to /rig/window.png.
WINDOW_NAME="Library 4" WINDOW_SERIAL=SN000654
window_shot() {
    [ -n "${DISPLAY:-}" ] && xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$R/window.png" 2>/dev/null &&
        [ -s "$R/window.png" ] || { rm -f "$R/window.png"; return 1; }
}
scenario_window() {
    # Not local: the EXIT trap runs after the function, in the scenario's subshell.
    x=$W/window pids=()
    mkdir -p "$x/data/Harlune/Padmist" "$x/config" "$x/home" "$x/runtime"
    chmod 0700 "$x/runtime"
    # No update check reaches the network (the guest has none): the check asks a closed local port.
    printf '[General]\r\nharluneServerURL=http://127.0.0.1:9/\r\n' >"$x/data/Harlune/Padmist/options.ini"
    # Whatever happens: a screenshot (of the failure too, when there is a display), the program's own
    # log, and nothing left running but the microphones of the scenarios before.
    trap '[ -s "$R/window.png" ] || window_shot; cp "$x/data/Harlune/Padmist/diagnostic.log" "$R/window-program.log" 2>/dev/null
        kill "${pids[@]}" 2>/dev/null; stop_mic w' EXIT
    # Only the new microphone may be plugged in: with two the window shows its page for several.
    local id
    for id in $(ls "$W" | sed -n 's/\.pid$//p'); do
        [ "$id" = mm ] || ! acm_of "$id" >/dev/null || { mic "$id" unplug; wait_gone "$id" || fail "mic $id did not leave"; }
    done
    start_mic w dummy_udc.1 23dc 5081 "$WINDOW_SERIAL" --name "$WINDOW_NAME" --unplugged ||
        fail "padmist-micsim w did not start"

    export DISPLAY=:7 HOME=$x/home XDG_DATA_HOME=$x/data XDG_CONFIG_HOME=$x/config XDG_RUNTIME_DIR=$x/runtime
    unset PADMIST_VIRTUAL_BUS
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$R/window-xvfb.log" 2>&1 &
    pids+=($!)
    wait_for 60 xprop -root >/dev/null 2>&1 || fail "Xvfb did not take connections"
    openbox >"$R/window-openbox.log" 2>&1 &
    pids+=($!)
    wait_for 60 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not come up"
    # A session bus of its own, and the accessibility bus it starts on the first request (as a desktop
    # session does; the registry comes with it).
    dbus-daemon --session --fork --address="unix:path=$x/session-bus" --print-pid=1 >"$x/session.pid" ||
        fail "no session bus"
    pids+=("$(cat "$x/session.pid")")
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$x/session-bus
    wait_for 60 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
        fail "the accessibility bus did not start"

    # The program with its accessibility bridge on, as under a screen reader, and the udev port source.
    local started
    started=$(date +%s)
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$BUILD/src/ui/padmist" >"$R/window-padmist.log" 2>&1 &
    local app=$!
    pids+=($app)
    wait_for 120 bash -c 'xwininfo -root -tree | grep -q "\"Harlune Microphone Settings\""' ||
        fail "the window did not appear"
    echo "the window is up after $(($(date +%s) - started)) s"
    mic w plug
    wait_acm w >/dev/null || fail "no ttyACM for gadget w"
    # The name as the microphone gives it; the serial number as the window shows it, without its first
    # character (dropFirstChar in MainFrm.cpp's deviceInfoChanged).
    /usr/bin/python3 "$SRC/tests/kernel/window-fields.py" 60 "Name:=$WINDOW_NAME" "Serial Number:=${WINDOW_SERIAL:1}" ||
        fail "the window did not show the name '$WINDOW_NAME' and the serial number '${WINDOW_SERIAL:1}' of the microphone on $(acm_of w)"
    echo "the window shows the microphone $(($(date +%s) - started)) s after the program started"
    sleep 1 # the fields' repaint
    # The control: the same reading does not find a name the window does not show.
    /usr/bin/python3 "$SRC/tests/kernel/window-fields.py" 3 "Name:=$WINDOW_NAME (not shown)"
    [ $? -eq 1 ] || fail "the reading of the window found a name the window does not show"
    window_shot || fail "no screenshot"
    kill -TERM "$app"
    wait_for 30 bash -c "! kill -0 $app 2>/dev/null" || fail "the program did not end on SIGTERM"
}
