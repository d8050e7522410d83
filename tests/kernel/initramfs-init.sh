#!/bin/sh
# The kernel rig's first process: loads the modules, makes the host's root (read-only over 9p) the
# guest's root with a tmpfs on top, mounts the result folder and hands over to the rig's script, which
# the kernel command line names (rig.init=...).
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev

fail() {
    echo "RIG-INIT-FAILED: $*"
    echo o >/proc/sysrq-trigger
    sleep 60
}

while read -r m; do
    case "$m" in
    dummy_hcd) args="num=3" ;; # one controller per simulated microphone a scenario plugs at once
    *) args= ;;
    esac
    insmod "/modules/$m.ko" $args || fail "insmod $m"
done </modules/order

init=
for word in $(cat /proc/cmdline); do
    case "$word" in
    rig.init=*) init="${word#rig.init=}" ;;
    esac
done
[ -n "$init" ] || fail "no rig.init= on the kernel command line"

# cache=loose: the lower layer never changes while the guest runs, and it saves most round trips.
opts=trans=virtio,version=9p2000.L,msize=262144
mount -t 9p -o "$opts,ro,cache=loose" hostroot /lower || fail "mount the host's root"
mount -t tmpfs -o mode=0755 rw /rw || fail "mount tmpfs"
mkdir -p /rw/upper /rw/work
mount -t overlay -o lowerdir=/lower,upperdir=/rw/upper,workdir=/rw/work overlay /newroot || fail "mount overlay"
mkdir -p /newroot/rig
mount -t 9p -o "$opts" results /newroot/rig || fail "mount the result folder"
for d in proc sys dev; do
    mount --move "/$d" "/newroot/$d"
done
echo "rig: root ready, starting $init"
exec switch_root /newroot "$init"
