#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, only those that are missing.
# Usage: scripts/deps.sh [run|test|package|clean-root|all]   (all but run add the tools only they use)
#        scripts/deps.sh --list [run|test|package|clean-root|all]   prints the packages, one a line, and installs nothing
set -euo pipefail

runtime_pkgs=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev libgl-dev
    libpcre2-dev libcurl4-openssl-dev libarchive-dev libudev-dev libfontconfig-dev libxcb1-dev
    python3 librsvg2-bin
    libqt6sql6-sqlite # the update history's database driver
    qt6-l10n-tools # lrelease builds the translations
    qt6-tools-dev  # CMake's Qt6LinguistTools package, which turns the translations into build steps
    qt6-translations-l10n # the toolkit's own texts (standard buttons, file dialogs) in the user's language
)
package_pkgs=(dpkg-dev)
# scripts/clean-root-check.sh: a clean Debian root, and a display outside it to see the window on
clean_root_pkgs=(mmdebstrap xvfb x11-utils x11-apps netpbm)
test_pkgs=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth clang libclang-rt-dev tftp-hpa
    devscripts # hardening-check, run on the packaged binaries
    groff-base # renders the manual pages in the package test
    openbox x11-utils xterm dbus-daemon python3-dbusmock binutils
    groff-base man-db bash-completion # the manual pages' and the completion's tests
    unzip # checks the support bundle
    python3-jsonschema # validates padmist-cli's JSON output against the shipped schemas
    appstream desktop-file-utils lintian # the package test's checks of the metainfo, menu entry and .deb
    qemu-system-x86 busybox-static # the kernel rig boots Debian's kernel with a busybox initramfs
    udev modemmanager # the kernel rig's guest runs the host's udevd and ModemManager (the guest's root is the host's)
    x11-apps netpbm at-spi2-core python3-dbus # the kernel rig's window scenario: the screenshot (xwd, xwdtopnm, pnmtopng) and the fields read through AT-SPI
    ansible-core ansible-lint git # the Ansible collection's tests (ansible-lint finds the files to check through git)
    python3-pyflakes # checks the collection's modules, which ansible-lint does not read
    prometheus-node-exporter # the metrics' test scrapes them through its textfile collector
    prometheus # ships promtool, which checks the metrics' text
    systemd # systemctl, which Diagnostic Options runs for the background update check, and systemd-analyze, which verifies its units
    dbus-user-session passwd # the kernel rig's systemd boot: the user manager's session bus, and useradd/userdel for its user and the data folder tests' test user (setpriv, unshare and mount come with util-linux and mount, on every system)
    libglib2.0-bin gsettings-desktop-schemas # gsettings and GNOME's schemas: the high-contrast and animation settings the drawn controls read
)

list_only=
if [ "${1:-}" = "--list" ]; then
    list_only=1
    shift
fi

pkgs=("${runtime_pkgs[@]}")
case "${1:-run}" in
run) ;;
test) pkgs+=("${test_pkgs[@]}" "${package_pkgs[@]}") ;;
package) pkgs+=("${package_pkgs[@]}") ;;
clean-root) pkgs+=("${clean_root_pkgs[@]}") ;;
all) pkgs+=("${test_pkgs[@]}" "${package_pkgs[@]}" "${clean_root_pkgs[@]}") ;;
*) echo "usage: $0 [--list] [run|test|package|clean-root|all]" >&2; exit 2 ;;
esac

if [ -n "$list_only" ]; then
    printf '%s\n' "${pkgs[@]}"
    exit 0
fi

missing=()
for p in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
