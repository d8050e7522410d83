# The kernel rig's helpers for simulated microphones, sourced by guest-rig.sh and guest-user-units.sh:
# configfs gadgets on dummy_hcd served by padmist-micsim, and waits with a deadline. They expect
# R (the result folder), W (the guest's scratch space), G (configfs's gadget folder) and MICSIM.
# shellcheck shell=bash
# wait_for SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds; false at the deadline.
wait_for() {
    local deadline=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# ---------------------------------------------------------------- gadgets and simulated microphones
# make_gadget ID VENDOR PRODUCT SERIAL: a configfs gadget with one ACM function; prints its tty.
make_gadget() {
    local g=$G/$1
    mkdir -p "$g" || return 1
    echo "0x$2" >"$g/idVendor"
    echo "0x$3" >"$g/idProduct"
    echo 0x0200 >"$g/bcdUSB"
    # A plain CDC device, as a single serial function reports itself (not a composite device).
    echo 0x02 >"$g/bDeviceClass"
    mkdir -p "$g/strings/0x409" "$g/configs/c.1" "$g/functions/acm.0"
    echo "$4" >"$g/strings/0x409/serialnumber"
    echo Harlune >"$g/strings/0x409/manufacturer"
    echo "Classroom Microphone" >"$g/strings/0x409/product"
    ln -s "$g/functions/acm.0" "$g/configs/c.1/" 2>/dev/null
    echo "/dev/ttyGS$(cat "$g/functions/acm.0/port_num")"
}

# start_mic ID UDC VENDOR PRODUCT SERIAL [micsim options...]: a microphone on its own gadget and
# controller, steered through $W/ID.ctl; every byte it receives goes to $R/ID.bytes.
start_mic() {
    local id=$1 udc=$2 vid=$3 pid=$4 serial=$5
    shift 5
    local tty
    tty=$(make_gadget "$id" "$vid" "$pid" "$serial") || return 1
    : >"$R/$id.bytes"
    "$MICSIM" --tty "$tty" --configfs-gadget "$G/$id" --udc "$udc" --serial "$serial" \
        --vendor "VID_${vid^^}" --product "PID_${pid^^}" --state "$W/$id.state" --control "$W/$id.ctl" \
        --byte-log "$R/$id.bytes" "$@" >>"$R/mic-$id.log" 2>&1 &
    echo $! >"$W/$id.pid"
    wait_for 30 test -p "$W/$id.ctl"
}
mic() { echo "$2" >"$W/$1.ctl"; }
stop_mic() {
    [ -f "$W/$1.pid" ] || return 0
    mic "$1" quit
    local pid
    pid=$(cat "$W/$1.pid")
    wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || kill -9 "$pid" 2>/dev/null
    rm -f "$W/$1.pid"
}
# acm_of ID: the host-side tty of a gadget, once udev has finished it.
acm_of() {
    local d
    for d in /sys/class/tty/ttyACM*; do
        [ -e "$d" ] || continue
        if [ "$(cat "$d/device/../serial" 2>/dev/null)" = "$(cat "$G/$1/strings/0x409/serialnumber")" ]; then
            echo "/dev/$(basename "$d")"
            return 0
        fi
    done
    return 1
}
wait_acm() {
    wait_for "${2:-60}" acm_of "$1" >/dev/null || return 1
    udevadm settle --timeout=60
    acm_of "$1"
}
absent() { ! acm_of "$1" >/dev/null; }
wait_gone() { wait_for "${2:-30}" absent "$1"; }
