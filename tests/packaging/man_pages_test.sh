#!/usr/bin/env bash
# Renders each manual page given with groff and with man, all warnings on: either printing anything is
# a fault of the page. lexgrog reads the NAME line as whatis/apropos do.
#
# Usage: man_pages_test.sh <page>...
# Exit code 77 (skipped) when groff or man is missing.
set -euo pipefail

for tool in groff man lexgrog; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool not found: cannot check the manual pages" >&2
        exit 77
    fi
done

status=0
for page in "$@"; do
    name=$(basename "$page")
    out=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || { echo "FAIL: groff could not render $name" >&2; status=1; }
    [ -z "$out" ] || { echo "FAIL: groff warns about $name:" >&2; echo "$out" >&2; status=1; }
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" 2>&1 >/dev/null) ||
        { echo "FAIL: man could not show $name" >&2; status=1; }
    [ -z "$out" ] || { echo "FAIL: man warns about $name:" >&2; echo "$out" >&2; status=1; }
    whatis=$(lexgrog "$page") || { echo "FAIL: lexgrog finds no NAME line in $name" >&2; status=1; }
    [[ "$whatis" == *" - "* ]] || { echo "FAIL: whatis entry of $name: $whatis" >&2; status=1; }
done
[ $status -eq 0 ] && echo "manual pages checked: $*"
exit $status
