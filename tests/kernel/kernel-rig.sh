#!/usr/bin/env bash
# Boots Debian's kernel under qemu with the host's root as the guest's (read-only over 9p, a tmpfs on
# top) and runs the kernel rig's scenarios in it (guest-rig.sh). Exits 0 only when the guest ran every
# scenario and each passed; otherwise prints why, with the guest's logs. A second, short boot
# (guest-systemd.sh) has the host's systemd as PID 1 and runs the scenario "user_units": the package's
# user units in a real user manager.
#
# Usage: kernel-rig.sh --build <build dir> [--out <dir>] [--scenarios "a b ..."]
# The kernel package and the initramfs are kept under <build dir>/kernel-rig/, keyed by their inputs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build='' out='' scenarios=''
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --out) out=$2; shift 2 ;;
    --scenarios) scenarios=$2; shift 2 ;;
    *) echo "kernel-rig: unknown argument $1" >&2; exit 2 ;;
    esac
done
[ -n "$build" ] || { echo "kernel-rig: --build is needed" >&2; exit 2; }
out=${out:-$build/kernel-rig/run}
cache=$build/kernel-rig/cache

fail() {
    echo "kernel-rig: FAILED: $*" >&2
    exit 1
}

# "user_units" is the second boot's; every other scenario is the first's.
first_scenarios='' first_boot=yes systemd_boot=yes
if [ -n "$scenarios" ]; then
    systemd_boot=no
    for s in $scenarios; do
        if [ "$s" = user_units ]; then systemd_boot=yes; else first_scenarios="$first_scenarios $s"; fi
    done
    first_scenarios=${first_scenarios# }
    [ -n "$first_scenarios" ] || first_boot=no
fi

for tool in qemu-system-x86_64 busybox python3 apt-get dpkg-deb cmake; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh test installs it)"
done
for prog in tools/micsim/padmist-micsim src/cli/padmist-cli src/ui/padmist tests/kernel/padmist-rig-watch; do
    [ -x "$build/$prog" ] || fail "$build/$prog is not built"
done

# The kernel: the one Debian's meta package points at now, else the newest one already cached.
mkdir -p "$cache"
kpkg=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-6\.[0-9.]*-[0-9]*-amd64\)$/\1/p' | head -1 || true)
kver=
if [ -n "$kpkg" ]; then
    kver=$(apt-cache show "$kpkg" 2>/dev/null | sed -n 's/^Version: //p' | head -1 || true)
fi
if [ -n "$kver" ] && [ ! -d "$cache/$kpkg-$kver/root" ]; then
    tmp=$(mktemp -d "$cache/download.XXXXXX")
    if (cd "$tmp" && apt-get download "$kpkg=$kver" >download.log 2>&1) &&
        dpkg-deb -x "$tmp"/*.deb "$tmp/root"; then
        mkdir -p "$cache/$kpkg-$kver"
        mv "$tmp/root" "$cache/$kpkg-$kver/root"
    else
        echo "kernel-rig: could not fetch $kpkg $kver:" >&2
        cat "$tmp/download.log" >&2 || true
    fi
    rm -rf "$tmp"
fi
kdir=
if [ -n "$kver" ] && [ -d "$cache/$kpkg-$kver/root" ]; then
    kdir=$cache/$kpkg-$kver
else
    kdir=$(ls -d "$cache"/linux-image-*/ 2>/dev/null | sort -V | tail -1 || true)
    kdir=${kdir%/}
fi
[ -n "$kdir" ] && [ -d "$kdir/root" ] || fail "no kernel: apt offers none and none is cached in $cache"
release=$(ls "$kdir/root/lib/modules" | head -1)
vmlinuz=$kdir/root/boot/vmlinuz-$release
[ -f "$vmlinuz" ] || fail "$vmlinuz is missing"

# The initramfs, rebuilt when the kernel, busybox or our two files change.
key=$( (echo "$kdir"; sha256sum "$(command -v busybox)" "$here/mkinitramfs.py" "$here/initramfs-init.sh") | sha256sum | cut -c1-16)
initrd=$cache/initrd-$key.img
if [ ! -f "$initrd" ]; then
    python3 "$here/mkinitramfs.py" "$kdir/root" "$release" "$(command -v busybox)" "$here/initramfs-init.sh" "$initrd" >/dev/null ||
        fail "could not build the initramfs"
fi

# The result folder: the guest's only writable way out (besides its console).
rm -rf "$out"
mkdir -p "$out/results"
cat >"$out/results/config" <<CONFIG
SRC='$src'
BUILD='$build'
SCENARIOS='${first_scenarios}'
STAGE='$out/stage'
RIG_USER=rigteacher
RIG_UID=4242
CONFIG
# The second boot installs the package's files as the .deb has them: the build installed here.
if [ "$systemd_boot" = yes ]; then
    DESTDIR=$out/stage cmake --install "$build" --prefix /usr >"$out/install.log" 2>&1 ||
        { cat "$out/install.log"; fail "cmake --install into $out/stage failed"; }
fi

accel=tcg
# Nested KVM hung guests before their first line on these machines; take it only where it is shown to
# work (PADMIST_RIG_KVM=1 and /dev/kvm present).
if [ "${PADMIST_RIG_KVM:-0}" = 1 ] && [ -w /dev/kvm ]; then
    accel=kvm
fi

# boot INIT CONSOLE SECONDS: one guest with INIT as its first process after the initramfs; sets qemu_rc.
boot() {
    echo "kernel-rig: booting $release ($accel) for $(basename "$1"), results in $out/results"
    local start
    start=$(date +%s)
    set +e
    timeout --kill-after=10 "$3" qemu-system-x86_64 \
        -accel "$accel" -m 1536 -smp 2 -nic none -display none -monitor none -no-reboot \
        -serial "file:$out/$2" \
        -kernel "$vmlinuz" -initrd "$initrd" \
        -append "console=ttyS0 panic=-1 loglevel=4 rig.init=$1" \
        -virtfs "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap" \
        -virtfs "local,path=$out/results,mount_tag=results,security_model=none" \
        >>"$out/qemu.log" 2>&1
    qemu_rc=$?
    set -e
    echo "kernel-rig: the guest ran $(($(date +%s) - start)) s (qemu exit $qemu_rc)"
}

show_logs() {
    local c f
    for c in console.log console-systemd.log; do
        [ -f "$out/$c" ] || continue
        echo "----- guest $c (last 60 lines) -----"
        tail -n 60 "$out/$c"
    done
    echo "----- qemu -----"
    cat "$out/qemu.log" 2>/dev/null
    for f in "$out"/results/*.log; do
        [ -f "$f" ] || continue
        echo "----- $(basename "$f") (last 40 lines) -----"
        tail -n 40 "$f"
    done
}

problems=()
if [ "$first_boot" = yes ]; then
    boot "$here/guest-rig.sh" console.log "${PADMIST_RIG_TIMEOUT:-780}"
    if [ "$qemu_rc" = 124 ] || [ "$qemu_rc" = 137 ]; then
        problems+=("the guest did not finish in time")
    elif [ ! -f "$out/results/finished" ]; then
        problems+=("the guest did not run to its end (it could not boot, or its rig script stopped)")
    fi
fi
if [ "$systemd_boot" = yes ]; then
    boot "$here/guest-systemd.sh" console-systemd.log "${PADMIST_RIG_SYSTEMD_TIMEOUT:-300}"
    if [ "$qemu_rc" = 124 ] || [ "$qemu_rc" = 137 ]; then
        problems+=("the systemd guest did not finish in time")
    elif [ ! -f "$out/results/finished.user_units" ]; then
        problems+=("the systemd guest did not run to its end (systemd did not start the rig's service, or it stopped)")
    fi
fi

results=$out/results/results.txt
[ -f "$results" ] && cat "$results"
# The window scenario's screenshot, kept beside the results whether it passed or not.
if [ -f "$out/results/window.png" ]; then
    cp "$out/results/window.png" "$out/window.png"
    echo "kernel-rig: screenshot of the window: $out/window.png"
fi
if ! grep -q '^PASS ' "$results" 2>/dev/null || grep -q '^FAIL ' "$results"; then
    problems+=("$(grep -c '^FAIL ' "$results" 2>/dev/null || echo no) scenario(s) failed")
fi
if [ ${#problems[@]} -gt 0 ]; then
    show_logs
    fail "$(IFS=';'; echo "${problems[*]}")"
fi
echo "kernel-rig: all scenarios passed"
