#!/bin/bash
# The kernel rig's second boot: PID 1 after the initramfs, for as long as it takes to install the
# package into the guest's root (its writable layer) and add a user; then the host's own systemd
# takes over as PID 1 and starts only the rig's target: sysinit (journald, udevd), the sockets
# (the system bus) and guest-user-units.sh, which runs the user units in a user manager of their own.
set -u
R=/rig
# shellcheck source=/dev/null
. "$R/config"
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export LANG=C.UTF-8
exec >>"$R/guest-systemd.log" 2>&1

fail() {
    echo "FAIL setup: $*" >>"$R/results.txt"
    touch "$R/finished.user_units"
    sync
    echo o >/proc/sysrq-trigger
    sleep 30
}

# The package's files as the .deb has them (kernel-rig.sh installed the build into $STAGE): the
# program's folder with the command's link, the udev rule and the units, unchanged.
[ -x "$STAGE/usr/lib/padmist/padmist-cli" ] || fail "the build's install is missing in $STAGE"
cp -a "$STAGE/usr/." /usr/ || fail "cannot install the package's files"
# A school's user, allowed the serial ports as the package's documentation asks without a seat.
useradd --create-home --uid "$RIG_UID" --user-group --groups dialout --shell /bin/bash "$RIG_USER" ||
    fail "useradd $RIG_USER"

# Only what the scenario needs: the host's own enabled services and timers stay off (the target does
# not pull multi-user.target; basic.target would pull the host's timers, whose missed runs start at once).
rm -f /etc/systemd/system/timers.target.wants/*
# Emptying /tmp at boot would walk the host's /tmp over 9p for minutes and hide a source or build tree
# kept there (a fresh clone): the administrator's way to turn that rule off.
ln -sf /dev/null /etc/tmpfiles.d/tmp.conf
cat >/etc/systemd/system/padmist-rig.target <<UNIT
[Unit]
Description=The kernel rig's user units scenario
Requires=sysinit.target sockets.target
Wants=padmist-rig.service
After=sysinit.target sockets.target
AllowIsolate=yes
UNIT
cat >/etc/systemd/system/padmist-rig.service <<UNIT
[Unit]
Description=The kernel rig: the package's user units under a real user manager
After=sysinit.target sockets.target systemd-udev-trigger.service

[Service]
Type=oneshot
ExecStart=/bin/bash $SRC/tests/kernel/guest-user-units.sh
StandardOutput=journal+console
UNIT
echo "rig: the package is installed, handing over to systemd"
exec /lib/systemd/systemd --unit=padmist-rig.target
