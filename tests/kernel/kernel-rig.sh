#!/usr/bin/env bash
# Boots Debian's kernel under qemu with the host's root as the guest's (read-only over 9p, a tmpfs on
# top) and runs the kernel rig's scenarios in it (guest-rig.sh). Exits 0 only when the guest ran every
# scenario and each passed; otherwise prints why, with the guest's logs.
#
# Usage: kernel-rig.sh --build <build dir> [--out <dir>] [--scenarios "a b ..."] [--keep-going]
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

for tool in qemu-system-x86_64 busybox python3 apt-get dpkg-deb; do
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
SCENARIOS='${scenarios}'
CONFIG

accel=tcg
# Nested KVM hung guests before their first line on these machines; take it only where it is shown to
# work (PADMIST_RIG_KVM=1 and /dev/kvm present).
if [ "${PADMIST_RIG_KVM:-0}" = 1 ] && [ -w /dev/kvm ]; then
    accel=kvm
fi

echo "kernel-rig: booting $release ($accel), results in $out/results"
start=$(date +%s)
set +e
timeout --kill-after=10 "${PADMIST_RIG_TIMEOUT:-780}" qemu-system-x86_64 \
    -accel "$accel" -m 1536 -smp 2 -nic none -display none -monitor none -no-reboot \
    -serial "file:$out/console.log" \
    -kernel "$vmlinuz" -initrd "$initrd" \
    -append "console=ttyS0 panic=-1 loglevel=4 rig.init=$here/guest-rig.sh" \
    -virtfs "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap" \
    -virtfs "local,path=$out/results,mount_tag=results,security_model=none" \
    >"$out/qemu.log" 2>&1
qemu_rc=$?
set -e
echo "kernel-rig: the guest ran $(($(date +%s) - start)) s (qemu exit $qemu_rc)"

show_logs() {
    echo "----- guest console (last 60 lines) -----"
    tail -n 60 "$out/console.log" 2>/dev/null || echo "(no console log)"
    echo "----- qemu -----"
    cat "$out/qemu.log" 2>/dev/null
    for f in "$out"/results/*.log; do
        [ -f "$f" ] || continue
        echo "----- $(basename "$f") (last 40 lines) -----"
        tail -n 40 "$f"
    done
}

results=$out/results/results.txt
[ -f "$results" ] && cat "$results"
# The window scenario's screenshot, kept beside the results whether it passed or not.
if [ -f "$out/results/window.png" ]; then
    cp "$out/results/window.png" "$out/window.png"
    echo "kernel-rig: screenshot of the window: $out/window.png"
fi
if [ "$qemu_rc" = 124 ] || [ "$qemu_rc" = 137 ]; then
    show_logs
    fail "the guest did not finish in time"
fi
if [ ! -f "$out/results/finished" ]; then
    show_logs
    fail "the guest did not run to its end (it could not boot, or its rig script stopped)"
fi
if ! grep -q '^PASS ' "$results" 2>/dev/null || grep -q '^FAIL ' "$results"; then
    show_logs
    fail "$(grep -c '^FAIL ' "$results" 2>/dev/null || echo no) scenario(s) failed"
fi
echo "kernel-rig: all scenarios passed"
