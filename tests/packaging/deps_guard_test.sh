#!/usr/bin/env bash
# The deps guard fails, naming the package, when deps.sh loses a package the build or a test needs.
# Usage: deps_guard_test.sh GUARD BUILD_DIR SOURCE_DIR TMP_DIR
set -euo pipefail
guard=$1 build=$2 source=$3 tmp=$4
mkdir -p "$tmp"
trimmed="$tmp/deps-without-two.sh"
# qt6-tools-dev: CMake's LinguistTools package; xvfb: the window tests' server.
sed -e 's/^\(\s*\)qt6-tools-dev\b.*$/\1# removed/' -e 's/\bxvfb\b//' "$source/scripts/deps.sh" >"$trimmed"
if bash "$trimmed" --list all | grep -qx -e qt6-tools-dev -e xvfb; then
    echo "could not remove the packages from the copy of deps.sh" >&2
    exit 1
fi
set +e
out=$(/usr/bin/python3 "$guard" "$build" "$source" --deps-script "$trimmed" 2>&1)
rc=$?
set -e
echo "$out"
fail=0
[ "$rc" -eq 1 ] || { echo "expected exit status 1, got $rc" >&2; fail=1; }
for pkg in qt6-tools-dev xvfb; do
    grep -q "Debian package $pkg," <<<"$out" || { echo "the guard did not name $pkg" >&2; fail=1; }
done
exit $fail
