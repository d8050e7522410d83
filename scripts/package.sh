#!/usr/bin/env bash
# Builds the Debian package in one command: a release build in build/package, then CPack's DEB
# generator. The .deb lands in build/package/ (or the folder given as first argument).
# Install it with: sudo apt install ./padmist_<version>_<arch>.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" package
build="$root/build/package"
out=${1:-$build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# Debian's build flags, every hardening feature on; the project's own hardening comes on top.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPADMIST_BUILD_TESTS=OFF -DPADMIST_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --parallel "${PADMIST_JOBS:-2}"
(cd "$build" && cpack -G DEB -B "$out")
ls -1 "$out"/*.deb
