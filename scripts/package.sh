#!/usr/bin/env bash
# Builds the Debian package in one command: a release build in build/package, then CPack's DEB
# generator. The .deb lands in build/package/ (or the folder given as last argument).
# Install it with: sudo apt install ./padmist_<version>_<arch>.deb
#
# Usage: package.sh [--firmware <folder>] [<output folder>]
#   --firmware <folder>  the folder holding Harlune's keyset1.txt and 5081T.BIN.uld, installed beside the
#                        program (or PADMIST_VENDOR_FIRMWARE=<folder> in the environment).
# Without the vendor's files the package is a demonstration package: it carries the project's sample
# files, which the program never flashes into a real microphone, its version ends in "~demo", and its
# About window says "Demonstration build: sample firmware".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
firmware=${PADMIST_VENDOR_FIRMWARE:-}
out=
while [ $# -gt 0 ]; do
    case "$1" in
        --firmware) [ $# -ge 2 ] || { echo "package.sh: --firmware needs a folder" >&2; exit 2; }
                    firmware=$2; shift 2 ;;
        --firmware=*) firmware=${1#--firmware=}; shift ;;
        -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "package.sh: unknown option $1" >&2; exit 2 ;;
        *) out=$1; shift ;;
    esac
done
if [ -n "$firmware" ]; then
    [ -d "$firmware" ] || { echo "package.sh: $firmware is not a folder" >&2; exit 2; }
    firmware=$(cd "$firmware" && pwd)
else
    echo "package.sh: no vendor firmware folder (--firmware or PADMIST_VENDOR_FIRMWARE):" \
         "building a demonstration package with sample files" >&2
fi
"$root/scripts/deps.sh" package
build="$root/build/package"
out=${out:-$build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# Debian's build flags, every hardening feature on; the project's own hardening comes on top.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
# The folder is always passed, empty for a demonstration package, so that a folder cached by an earlier
# run is not used again unasked.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPADMIST_BUILD_TESTS=OFF -DPADMIST_BUILD_BENCH=OFF \
    -DPADMIST_VENDOR_FIRMWARE_DIR="$firmware" \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --parallel "${PADMIST_JOBS:-2}"
(cd "$build" && cpack -G DEB -B "$out")
ls -1 "$out"/*.deb
