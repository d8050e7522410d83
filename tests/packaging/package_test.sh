#!/usr/bin/env bash
# Builds the Debian package from this build tree with CPack, unpacks it with dpkg -x and checks the
# installed layout and the installed programs: they run from the unpacked folder with no help from the
# build tree, finds its flashing library through its run path, and finds the files beside itself.
#
# Usage: package_test.sh <build dir> <scratch parent dir> <padmist-micsim>
# Exit code 77 (skipped) when dpkg-deb is missing, or after all other checks when appstreamcli,
# desktop-file-validate or lintian is.
set -euo pipefail

build=$1
scratch_parent=$2
micsim=$3

if ! command -v dpkg-deb >/dev/null 2>&1; then
    echo "dpkg-deb not found: cannot build or unpack a Debian package" >&2
    exit 77
fi

mkdir -p "$scratch_parent"
scratch=$(mktemp -d "$scratch_parent/package.XXXXXX")
cleanup() {
    local pid
    for pid in ${started_pids:-}; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The package, built from the already built tree; its build step finds nothing left to do.
(cd "$build" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    fail "cpack could not build the package"
}
debs=("$scratch"/out/padmist_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one padmist_*.deb, found: ${debs[*]}"
deb=${debs[0]}
ddebs=("$scratch"/out/padmist-dbgsym_*.ddeb)
[ ${#ddebs[@]} -eq 1 ] && [ -f "${ddebs[0]}" ] || fail "no padmist-dbgsym package next to the package"
ddeb=${ddebs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = "padmist" ] || fail "package name"
# A Wayland session shows the window through the toolkit's Wayland plugin, which Debian ships apart.
[[ ", $(dpkg-deb -f "$deb" Recommends)," == *", qt6-wayland,"* ]] ||
    fail "Recommends lacks qt6-wayland: $(dpkg-deb -f "$deb" Recommends)"
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" != *"libDistributionServer"* ]] || fail "Depends names the package's own library: $depends"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"

# Every library the installed binaries link, other than the package's own, comes from a Debian package
# that Depends names.
owner_of() {
    local path=$1 candidate
    for candidate in "$path" "$(realpath "$path")" "${path#/usr}" "/usr${path}"; do
        dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
    done
    return 1
}
binaries=("$root/usr/lib/padmist/padmist" "$root/usr/lib/padmist/padmist-cli" "$root/usr/lib/padmist/libDistributionServer.so")
for binary in "${binaries[@]}"; do
    for soname in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        [ "$soname" = "libDistributionServer.so" ] && continue
        # The dynamic loader itself: ldd lists it by path, and libc6 always provides it.
        case "$soname" in ld-linux*) continue ;; esac
        path=$(env -u LD_LIBRARY_PATH ldd "$binary" | awk -v l="$soname" '$1 == l { print $3 }')
        [ -n "$path" ] || fail "$soname, needed by $(basename "$binary"), does not resolve"
        pkg=$(owner_of "$path") || fail "no Debian package holds $path"
        [[ ", $depends," == *", $pkg "* || ", $depends," == *", $pkg,"* ]] ||
            fail "Depends lacks $pkg (for $soname): $depends"
    done
done
# The libraries the program opens at run time (src/update/LazyCurl.cpp, LazyArchive.cpp) have no NEEDED
# entry; Depends names their packages all the same.
for soname in libcurl.so.4 libarchive.so.13; do
    # awk reads to the end: leaving early would end ldconfig by SIGPIPE, and pipefail then this script.
    path=$(/sbin/ldconfig -p | awk -v l="$soname" '$1 == l && !found { print $NF; found = 1 }')
    [ -n "$path" ] || fail "$soname, opened at run time, is not installed"
    pkg=$(owner_of "$path") || fail "no Debian package holds $path"
    [[ ", $depends," == *", $pkg "* || ", $depends," == *", $pkg,"* ]] ||
        fail "Depends lacks $pkg (for $soname, opened at run time): $depends"
done

# Every shipped binary carries the hardening of the build (cmake/CompilerSettings.cmake). A tree built
# without optimisation has no _FORTIFY_SOURCE (it needs optimisation), so that one check is left out
# for it, and said so.
command -v hardening-check >/dev/null 2>&1 ||
    fail "hardening-check not found: install devscripts (scripts/deps.sh test)"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
hardening_opts=()
if [ "$build_type" = "Debug" ] || [ -z "$build_type" ]; then
    echo "note: '$build_type' build without optimisation, _FORTIFY_SOURCE not checked" >&2
    hardening_opts+=(--nofortify)
fi
# Control-flow protection is checked by its instructions instead: the compiler emits them, but the C
# runtime's start files of Debian 12 carry no IBT/SHSTK property, so the linker cannot mark any binary
# and hardening-check's own test would fail for every program built here.
hardening_opts+=(--nocfprotection)
for binary in "${binaries[@]}"; do
    report=$(hardening-check "${hardening_opts[@]}" "$binary") ||
        { echo "$report" >&2; fail "$(basename "$binary") lacks a protection"; }
    # grep reads to the end: with -q it would stop early and objdump's broken pipe fail the pipeline.
    objdump -d "$binary" | grep 'endbr64' >/dev/null || [ "$(uname -m)" != x86_64 ] ||
        fail "$(basename "$binary") has no control-flow protection (-fcf-protection)"
done

# The flashing library exports its four calls and nothing else (no test hooks).
exports=$(nm -D --defined-only "$root/usr/lib/padmist/libDistributionServer.so" | awk '$2 == "T" { print $3 }' | sort)
[ "$exports" = "$(printf '%s\n' wSDS_Server_Control wSDS_Session_Start wSDS_Session_Status wSDS_Session_Stop)" ] ||
    fail "libDistributionServer.so exports more than its four calls: $exports"

# The program's folder holds everything the program looks for beside itself.
prog_dir="$root/usr/lib/padmist"
for f in padmist padmist-cli libDistributionServer.so keyset1.txt 5081T.BIN.uld; do
    [ -f "$prog_dir/$f" ] || fail "missing /usr/lib/padmist/$f"
done
[ -x "$prog_dir/padmist" ] || fail "/usr/lib/padmist/padmist is not executable"
[ -x "$prog_dir/padmist-cli" ] || fail "/usr/lib/padmist/padmist-cli is not executable"
head -c 4 "$prog_dir/5081T.BIN.uld" | grep -q '^usec$' || fail "base update file does not start with usec"
# Without the vendor's files the package is a demonstration package: its version says so, and the files
# beside the program are the samples, marked so that the program never flashes them into a real
# microphone. With them, neither.
sample_marker="usecPADMIST-SAMPLE-NOT-FIRMWARE"
vendor_dir=$(sed -n 's/^PADMIST_VENDOR_FIRMWARE_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
version=$(dpkg-deb -f "$deb" Version)
base_start=$(head -c ${#sample_marker} "$prog_dir/5081T.BIN.uld")
if [ -z "$vendor_dir" ]; then
    [[ "$version" == *"~demo" ]] || fail "a package with sample files has the version '$version', without ~demo"
    [[ "$deb" == *"~demo_"* ]] || fail "demonstration package file name: $(basename "$deb")"
    [ "$base_start" = "$sample_marker" ] || fail "the sample base update file lacks its marker"
else
    [[ "$version" != *"demo"* ]] || fail "a package with the vendor's files has the version '$version'"
    [ "$base_start" != "$sample_marker" ] || fail "a sample base update file in a package with the vendor's files"
    cmp -s "$prog_dir/5081T.BIN.uld" "$vendor_dir/5081T.BIN.uld" || fail "5081T.BIN.uld is not the vendor's"
    cmp -s "$prog_dir/keyset1.txt" "$vendor_dir/keyset1.txt" || fail "keyset1.txt is not the vendor's"
fi
[ "$(readlink "$root/usr/bin/padmist")" = "../lib/padmist/padmist" ] || fail "/usr/bin/padmist link"
[ "$(readlink "$root/usr/bin/padmist-cli")" = "../lib/padmist/padmist-cli" ] || fail "/usr/bin/padmist-cli link"

# Desktop integration: menu entry, icons, software centre metadata, udev rule, manual page.
# The checkers of the desktop's and Debian's formats may be missing where the test runs; the rest of the
# test still runs, and the test then ends as skipped, naming them (scripts/deps.sh test installs them).
missing_checkers=()
have_checker() {
    command -v "$1" >/dev/null 2>&1 && return 0
    missing_checkers+=("$1 ($2)")
    return 1
}
app_id=com.harlune.padmist
desktop="$root/usr/share/applications/$app_id.desktop"
[ -f "$desktop" ] || fail "missing desktop entry $app_id.desktop"
[ "$(ls "$root/usr/share/applications")" = "$app_id.desktop" ] ||
    fail "other desktop entries than $app_id.desktop: $(ls "$root/usr/share/applications")"
grep -qx 'Name=Harlune Microphone Configuration' "$desktop" || fail "desktop entry Name"
grep -qx 'Icon=padmist' "$desktop" || fail "desktop entry Icon"
grep -qx 'Exec=padmist' "$desktop" || fail "desktop entry Exec"
grep -qx 'Categories=Settings;HardwareSettings;' "$desktop" || fail "desktop entry Categories"
if have_checker desktop-file-validate desktop-file-utils; then
    # It ends with 0 after warnings and hints; the entry has none of either.
    report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop entry does not validate: $report"
    [ -z "$report" ] || fail "desktop-file-validate: $report"
fi
# Every size of the icon theme, each picture of the size its folder says (PNG header: width, height).
for size in 16 22 24 32 48 64 128 256 512; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/padmist.png"
    [ -f "$icon" ] || fail "missing ${size}x${size} icon"
    dims=$(od -An -tu4 --endian=big -j16 -N8 "$icon" | xargs)
    [ "$dims" = "$size $size" ] || fail "the ${size}x${size} icon is $dims pixels"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/padmist.svg" ] || fail "missing scalable icon"

# AppStream: the metainfo file is named after its id, which is the desktop entry's name; the newest
# release is this version of the program (the package's, without "~demo"), and the changelog's too.
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
[ -f "$metainfo" ] || fail "missing AppStream metainfo $app_id.metainfo.xml"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
package_version=$(dpkg-deb -f "$deb" Version)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$release" = "${package_version%~demo}" ] ||
    fail "the metainfo's newest release is '$release', the package's version $package_version"
changelog="$root/usr/share/doc/padmist/changelog.gz"
[ -f "$changelog" ] || fail "missing changelog.gz"
changelog_head=$(gzip -dc "$changelog" | head -n 1)
[ "$changelog_head" = "padmist ($package_version) bookworm; urgency=medium" ] ||
    fail "the changelog starts with '$changelog_head', not the package's version $package_version"
[ -f "$root/usr/share/doc/padmist/copyright" ] || fail "missing copyright file"
# The man page names one JSON Schema per command with JSON output.
for command in list apply check-update history mirror; do
    [ -f "$root/usr/share/padmist/schemas/padmist-cli-$command.schema.json" ] ||
        fail "missing the JSON Schema of padmist-cli $command"
done
if have_checker appstreamcli appstream; then
    # Both end with 1 or more on errors and on warnings; validate-tree also reads the desktop entry that
    # the metainfo file launches (the icons are checked above).
    report=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1) ||
        fail "the AppStream metainfo does not validate: $report"
    report=$(appstreamcli validate-tree --no-net --explain "$root" 2>&1) ||
        fail "the installed tree does not validate for AppStream: $report"
fi

# Debian's own checks of the package: no error and no warning (packaging/debian/README.lintian.md lists
# what the hidden levels report, and why it stays).
if have_checker lintian lintian; then
    lintian_opts=(--no-cfg --fail-on "error,warning")
    [ "$(id -u)" -ne 0 ] || lintian_opts+=(--allow-root)
    report=$(lintian "${lintian_opts[@]}" "$deb" 2>&1) || fail "lintian finds errors or warnings: $report"
    report=$(lintian "${lintian_opts[@]}" "$ddeb" 2>&1) ||
        fail "lintian finds errors or warnings in the debug package: $report"
fi

# The translations beside the program, and the programs stripped with their symbols in the debug package.
for language in de fr es nl it pl; do
    [ -s "$root/usr/lib/padmist/translations/padmist_$language.qm" ] || fail "missing translation $language"
done
if readelf -S "$root/usr/lib/padmist/padmist" | grep -q '\.debug_info'; then
    fail "the packaged program still carries its debug information"
fi
debug_files=$(dpkg-deb -c "$ddeb")
grep -q '/usr/lib/debug/.build-id/.*\.debug$' <<<"$debug_files" || fail "the debug package has no debug files"
# Nothing in the debug package is run, and its copyright and changelog are those of the package it
# belongs to: its documentation folder links to padmist's, as in Debian's own debug packages.
executables=$(awk '$1 ~ /^-.*x/ { print $NF }' <<<"$debug_files")
[ -z "$executables" ] || fail "executable files in the debug package: $executables"
grep -q '^l.* \./usr/share/doc/padmist-dbgsym -> padmist$' <<<"$debug_files" ||
    fail "the debug package's documentation folder is not a link to padmist's: $(grep /doc <<<"$debug_files")"
[[ "$(dpkg-deb -f "$ddeb" Depends)" == "padmist (= $(dpkg-deb -f "$deb" Version))" ]] ||
    fail "the debug package depends on '$(dpkg-deb -f "$ddeb" Depends)', not on exactly its padmist"

# Both packages installed into a dpkg database of their own, unpacked only: the maintainer scripts
# (udevadm) are not run on this machine, and the dependencies are this machine's business, not the root's.
# dpkg --verify then finds every file as packaged, and a changed byte in a debug file.
installed="$scratch/installed"
mkdir -p "$installed/var/lib/dpkg/info" "$installed/var/lib/dpkg/updates" "$installed/var/lib/dpkg/triggers"
: >"$installed/var/lib/dpkg/status"
: >"$installed/var/lib/dpkg/available"
dpkg_private=(dpkg --root="$installed" --force-depends --force-unsafe-io --no-triggers)
[ "$(id -u)" -eq 0 ] || dpkg_private+=(--force-not-root)
"${dpkg_private[@]}" --unpack "$deb" "$ddeb" >"$scratch/dpkg-unpack.log" 2>&1 ||
    { cat "$scratch/dpkg-unpack.log" >&2; fail "dpkg cannot install the package and its debug package"; }
report=$("${dpkg_private[@]}" --verify padmist padmist-dbgsym 2>&1) ||
    fail "dpkg --verify fails on the packages as installed: $report"
[ -z "$report" ] || fail "dpkg --verify reports the packages as installed: $report"
[ -f "$installed/usr/share/doc/padmist-dbgsym/copyright" ] || fail "no copyright under the debug package's name"
debug_file=$(find "$installed/usr/lib/debug/.build-id" -name '*.debug' | sort | head -n 1)
[ -n "$debug_file" ] || fail "dpkg installed no debug file"
byte=$(od -An -tu1 -j 64 -N 1 "$debug_file" | tr -d ' ')
printf "\\$(printf '%03o' $(( (byte + 1) % 256 )))" | dd of="$debug_file" bs=1 seek=64 count=1 conv=notrunc status=none
# dpkg --verify ends with 0 either way; what it found is in its report.
report=$("${dpkg_private[@]}" --verify padmist-dbgsym 2>&1) || true
grep -q "^??5?????? *${debug_file#"$installed"}\$" <<<"$report" ||
    fail "dpkg --verify does not name the changed debug file: $report"

rules="$root/usr/lib/udev/rules.d/70-padmist.rules"
[ -f "$rules" ] || fail "missing udev rule"
for vendor in 23dc 9180; do
    for product in 5081 5088; do
        grep -q "ATTRS{idVendor}==\"$vendor\", ATTRS{idProduct}==\"$product\", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"" \
            "$rules" || fail "udev rule lacks $vendor:$product"
    done
done
if command -v udevadm >/dev/null 2>&1 && udevadm verify --help >/dev/null 2>&1; then
    udevadm verify "$rules" || fail "udev rule does not verify"
fi
# The metrics' units are there, and the package enables none of them.
for unit in padmist-metrics.service padmist-metrics.timer padmist-metrics.path; do
    [ -f "$root/usr/lib/systemd/system/$unit" ] || fail "missing systemd unit $unit"
done
# The background update check's user units too; none is enabled for anybody.
for unit in padmist-update-check.service padmist-update-check.timer padmist-update-check.path; do
    [ -f "$root/usr/lib/systemd/user/$unit" ] || fail "missing systemd user unit $unit"
done
enabled=$(find "$root" -path '*/systemd/*/*.wants/*' -o -path '*/systemd/*/*.requires/*')
[ -z "$enabled" ] || fail "the package enables systemd units: $enabled"
# systemd's own reading of the user units, the program they run being the package's (systemd-analyze
# checks that it is there); the manual page they name is in the package, not on this machine.
command -v systemd-analyze >/dev/null 2>&1 || fail "systemd-analyze not found: install systemd (scripts/deps.sh test)"
units_copy=$(mktemp -d)
for unit in padmist-update-check.service padmist-update-check.timer padmist-update-check.path; do
    sed "s#/usr/bin/padmist-cli#$root/usr/bin/padmist-cli#" "$root/usr/lib/systemd/user/$unit" >"$units_copy/$unit"
done
# A user manager needs a runtime folder, which a CI job or a root shell may not have.
verified=$(cd "$units_copy" && HOME="$units_copy" XDG_RUNTIME_DIR="$units_copy" systemd-analyze --user verify --man=no \
    ./padmist-update-check.service ./padmist-update-check.timer ./padmist-update-check.path 2>&1) ||
    fail "systemd-analyze verify: $verified"
[ -z "$verified" ] || fail "systemd-analyze verify warns: $verified"
rm -rf "$units_copy"
grep -qx 'ExecStart=/usr/bin/padmist-cli check-update --notify --skip-metered' \
    "$root/usr/lib/systemd/user/padmist-update-check.service" || fail "the background check runs something else"
# Manual pages: compressed, and rendered without a warning.
command -v groff >/dev/null 2>&1 || fail "groff not found: install groff-base (scripts/deps.sh test)"
for page in padmist.1 padmist-cli.1; do
    gzip -t "$root/usr/share/man/man1/$page.gz" || fail "manual page $page"
    warnings=$(gzip -dc "$root/usr/share/man/man1/$page.gz" | groff -man -Tutf8 -ww -z 2>&1) ||
        fail "manual page $page does not render"
    [ -z "$warnings" ] || fail "manual page $page renders with warnings: $warnings"
done
# The completion of padmist-cli, where bash-completion loads it on demand; it registers itself.
completion="$root/usr/share/bash-completion/completions/padmist-cli"
[ -f "$completion" ] || fail "missing bash completion of padmist-cli"
# shellcheck disable=SC2016 # $1 is the inner shell's
registered=$(bash --norc --noprofile -c 'source "$1" && complete -p padmist-cli' _ "$completion") ||
    fail "the bash completion of padmist-cli does not load"
[ "$registered" = "complete -F _padmist_cli padmist-cli" ] || fail "bash completion registers: $registered"
[ -f "$root/usr/share/doc/padmist/user-guide.md" ] || fail "missing user guide"

# The program runs from the unpacked folder through the link on the PATH. Its run path is $ORIGIN, so
# the flashing library resolves to the copy beside it, not to the build tree.
runpath=$(readelf -d "$prog_dir/padmist" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$runpath" = '$ORIGIN' ] || fail "run path of the program is '$runpath', expected \$ORIGIN"
# ldd is asked about the program itself: through the link it would take $ORIGIN as the link's folder,
# while the system, starting the program through the link, takes the program's own folder.
if readelf -d "$prog_dir/padmist" | grep -q 'NEEDED.*libDistributionServer.so'; then
    resolved=$(env -u LD_LIBRARY_PATH ldd "$prog_dir/padmist" | sed -n 's/.*libDistributionServer.so => \([^ ]*\).*/\1/p')
    [ "$(realpath "$resolved")" = "$(realpath "$prog_dir/libDistributionServer.so")" ] ||
        fail "libDistributionServer.so resolves to '$resolved'"
fi

help=$(env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$root/usr/bin/padmist" --help) ||
    fail "padmist --help did not end with 0"
[[ "$help" == *"-update"* && "$help" == *"-quiet"* ]] || fail "padmist --help lacks the switches: $help"
version=$(env -u LD_LIBRARY_PATH "$root/usr/bin/padmist" --version) || fail "padmist --version"
[[ "$version" =~ ^padmist\ [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "padmist --version printed '$version'"

# The command-line program needs Qt Core only and no display. With no microphone on the bus, list ends
# with 3.
cli="$root/usr/bin/padmist-cli"
for lib in $(readelf -d "$prog_dir/padmist-cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    case "$lib" in libQt6Gui* | libQt6Widgets*) fail "padmist-cli links $lib" ;; esac
done
if readelf -d "$prog_dir/padmist-cli" | grep -q 'NEEDED.*libDistributionServer.so'; then
    resolved=$(env -u LD_LIBRARY_PATH ldd "$prog_dir/padmist-cli" | sed -n 's/.*libDistributionServer.so => \([^ ]*\).*/\1/p')
    [ "$(realpath "$resolved")" = "$(realpath "$prog_dir/libDistributionServer.so")" ] ||
        fail "libDistributionServer.so resolves to '$resolved' for padmist-cli"
fi
cli_env=(env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
output=$("${cli_env[@]}" "$cli" --version) || fail "padmist-cli --version did not end with 0"
[[ "$output" == *"padmist-cli"* ]] || fail "padmist-cli --version printed '$output'"
output=$("${cli_env[@]}" "$cli" --help) || fail "padmist-cli --help did not end with 0"
[[ "$output" == *"padmist-cli"* ]] || fail "padmist-cli --help does not name the program: $output"
cli_dir="$scratch/cli"
mkdir -p "$cli_dir/bus" "$cli_dir/data" "$cli_dir/runtime"
chmod 700 "$cli_dir/runtime"
status=0
"${cli_env[@]}" XDG_DATA_HOME="$cli_dir/data" XDG_RUNTIME_DIR="$cli_dir/runtime" PADMIST_VIRTUAL_BUS="$cli_dir/bus" \
    "$cli" list >"$scratch/cli-list.out" 2>&1 || status=$?
[ "$status" -eq 3 ] ||
    { cat "$scratch/cli-list.out" >&2; fail "padmist-cli list without a microphone ended with $status, expected 3"; }

# The installed program against a simulated microphone, on a bus, data folder and session of its own:
# it talks to the microphone and, once shown, copies the key set file from beside itself into its data
# folder.
env_dir="$scratch/env"
mkdir -p "$env_dir/bus" "$env_dir/data" "$env_dir/runtime"
chmod 700 "$env_dir/runtime"
"$micsim" --bus "$env_dir/bus" --name "Packaged" --quiet >"$scratch/micsim.log" 2>&1 &
started_pids="$!"
env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$env_dir/data" \
    XDG_RUNTIME_DIR="$env_dir/runtime" PADMIST_VIRTUAL_BUS="$env_dir/bus" \
    "$root/usr/bin/padmist" >"$scratch/padmist.out" 2>&1 &
program_pid=$!
started_pids="$started_pids $program_pid"
data_folder="$env_dir/data/Harlune/Padmist"
log="$data_folder/diagnostic.log"
for _ in $(seq 1 300); do
    if grep -q 'Device Manager: Process response.' "$log" 2>/dev/null && [ -f "$data_folder/keyset1.txt" ]; then
        break
    fi
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null || { cat "$scratch/padmist.out" >&2; fail "the installed program ended by itself"; }
grep -q 'Started. v' "$log" 2>/dev/null || fail "the installed program wrote no start line to $log"
grep -q 'Device Manager: Connected OK.' "$log" || { cat "$log" >&2; fail "the installed program did not connect to the microphone"; }
grep -q 'Device Manager: Process response.' "$log" || { cat "$log" >&2; fail "the installed program got no reply from the microphone"; }
cmp -s "$data_folder/keyset1.txt" "$prog_dir/keyset1.txt" || { cat "$log" >&2; fail "keyset1.txt was not copied from beside the program"; }
if grep -i 'keyset' "$log" | grep -qi 'cannot\|could not'; then
    fail "the installed program reports trouble with the key set file"
fi

# The vendor's folder, as scripts/package.sh hands it on: configuring with it makes a package without the
# suffix, and a sample file put there in place of the vendor's is refused.
vendor="$scratch/vendor"
mkdir -p "$vendor"
printf 'key00=0123\r\n' >"$vendor/keyset1.txt"
{ printf 'usec'; head -c 4096 /dev/urandom; } >"$vendor/5081T.BIN.uld"
cmake_args=(-G Ninja -DPADMIST_BUILD_TESTS=OFF -DPADMIST_BUILD_BENCH=OFF -DPADMIST_BUILD_FUZZ=OFF)
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$build/CMakeCache.txt")
cmake -S "$source_dir" -B "$scratch/vendor-build" "${cmake_args[@]}" -DPADMIST_VENDOR_FIRMWARE_DIR="$vendor" \
    >"$scratch/vendor-configure.log" 2>&1 || { cat "$scratch/vendor-configure.log" >&2; fail "configuring with a vendor folder"; }
grep -q 'set(CPACK_PACKAGE_VERSION "[0-9.]*")' "$scratch/vendor-build/CPackConfig.cmake" ||
    fail "the vendor build's package version: $(grep 'CPACK_PACKAGE_VERSION ' "$scratch/vendor-build/CPackConfig.cmake")"
grep -qF "$vendor/5081T.BIN.uld" "$scratch/vendor-build/cmake_install.cmake" ||
    fail "the vendor build does not install the vendor's base update file"
! grep -q 'PADMIST_DEMO_BUILD' "$scratch/vendor-build/build.ninja" || fail "the vendor build is a demonstration build"
cp "$prog_dir/5081T.BIN.uld" "$vendor/5081T.BIN.uld"
if cmake -S "$source_dir" -B "$scratch/sample-build" "${cmake_args[@]}" -DPADMIST_VENDOR_FIRMWARE_DIR="$vendor" \
    >"$scratch/sample-configure.log" 2>&1; then
    fail "a sample file in the vendor folder was accepted"
fi
grep -q "is one of the project's sample" "$scratch/sample-configure.log" ||
    { cat "$scratch/sample-configure.log" >&2; fail "the refusal of a sample file does not say why"; }

if [ ${#missing_checkers[@]} -gt 0 ]; then
    echo "package $(basename "$deb") checked without ${missing_checkers[*]}: install them (scripts/deps.sh test)" >&2
    exit 77
fi
echo "package $(basename "$deb") checked"
