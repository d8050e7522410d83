#!/usr/bin/env bash
# Sources the bash completion of padmist-cli in a non-interactive bash and checks what it offers for a
# table of command lines, as readline would hand them over (words split at blanks and at "=").
# The table runs once in a bare bash, where the completion falls back to plain compgen, and once more
# on top of the bash-completion package when that is installed (BASH_COMPLETION_SCRIPT overrides
# where it is looked for).
#
# Usage: bash_completion_test.sh <completion file> <scratch parent dir>
set -euo pipefail

completion=$1
scratch_parent=$2

if [ "${3-}" = "--table" ]; then
    mode=$4
    scratch=$5
    # As in an interactive shell: a completion function is not written for errexit or nounset.
    set +euo pipefail
    if [ "$mode" = "bash-completion" ]; then
        # shellcheck source=/dev/null disable=SC2153
        source "$BASH_COMPLETION_SCRIPT"
        declare -F _init_completion >/dev/null || { echo "FAIL: $BASH_COMPLETION_SCRIPT has no _init_completion" >&2; exit 1; }
    fi
    # shellcheck source=/dev/null
    source "$completion"
    [ "$(complete -p padmist-cli)" = "complete -F _padmist_cli padmist-cli" ] ||
        { echo "FAIL: padmist-cli is not registered: $(complete -p padmist-cli 2>&1)" >&2; exit 1; }

    failures=0
    # check LINE EXPECTED: EXPECTED lists the offered words separated by "|", in any order.
    check() {
        local line=$1 expected=$2 word rest
        local -a split=()
        read -r -a split <<<"$line"
        COMP_WORDS=()
        for word in "${split[@]}"; do
            while [[ $word == *=* ]]; do
                rest=${word#*=}
                [ -n "${word%%=*}" ] && COMP_WORDS+=("${word%%=*}")
                COMP_WORDS+=("=")
                word=$rest
            done
            [ -n "$word" ] && COMP_WORDS+=("$word")
        done
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line
        COMP_POINT=${#line}
        COMPREPLY=()
        _padmist_cli padmist-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        local got want
        got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
        want=$(tr '|' '\n' <<<"$expected" | LC_ALL=C sort | paste -sd '|')
        if [ "$got" != "$want" ]; then
            echo "FAIL ($mode): '$line' offered '$got', expected '$want'" >&2
            failures=$((failures + 1))
        fi
    }

    commands="list|set|restore-defaults|update|check-update|apply|support-bundle|history|metrics|mirror|help"
    globals="--timeout|--help|--version"
    cd "$scratch/files"
    export PADMIST_VIRTUAL_BUS=$scratch/bus

    check "padmist-cli " "$commands"
    check "padmist-cli re" "restore-defaults"
    check "padmist-cli check" "check-update"
    check "padmist-cli -" "$globals"
    check "padmist-cli --timeout 5 " "$commands"
    check "padmist-cli --timeout=5 u" "update"
    check "padmist-cli list --" "--json|$globals"
    check "padmist-cli set --" "--port|--serial|--all|--name|--channels|--talk-range|--yes|$globals"
    check "padmist-cli set --t" "--talk-range|--timeout"
    check "padmist-cli restore-defaults --" "--port|--serial|--all|--yes|$globals"
    check "padmist-cli update --" "--file|--port|--serial|--all|--yes|$globals"
    check "padmist-cli check-update --" "--json|--notify|--skip-metered|$globals"
    check "padmist-cli check-update --n" "--notify"
    check "padmist-cli apply --" "--dry-run|--json|--yes|$globals"
    check "padmist-cli history --" "--json|--serial|$globals"
    check "padmist-cli hi" "history"
    check "padmist-cli --timeout 5 apply plan.ini --d" "--dry-run"
    check "padmist-cli set --talk-range " "1|2|3|4|5"
    check "padmist-cli set --talk-range 4" "4"
    check "padmist-cli set --port " "3|12"
    check "padmist-cli set --port 1" "12"
    check "padmist-cli set --port=" "3|12"
    check "padmist-cli set --port 3 --talk-range 2 --port " "3|12"
    PADMIST_VIRTUAL_BUS=$scratch/empty-bus check "padmist-cli update --all --port " ""
    check "padmist-cli set --name " ""
    check "padmist-cli set --channels " ""
    check "padmist-cli set --serial " ""
    check "padmist-cli set --port 3 " ""
    check "padmist-cli update --file " "new.uld|OLD.ULD|my firmware.uld|sub|more"
    check "padmist-cli update --port 3 --file n" "new.uld"
    check "padmist-cli update --file sub/" "sub/inner.uld"
    check "padmist-cli apply " "plan.ini|SCHOOL.INI|sub|more"
    check "padmist-cli apply p" "plan.ini"
    check "padmist-cli apply plan.ini " ""
    check "padmist-cli support-bundle " "sub|more"
    check "padmist-cli support-bundle out.zip " ""
    check "padmist-cli support-bundle --" "--force|$globals"
    check "padmist-cli su" "support-bundle"
    check "padmist-cli --timeout 5 apply " "plan.ini|SCHOOL.INI|sub|more"
    check "padmist-cli help " "$commands"
    check "padmist-cli help ap" "apply"
    check "padmist-cli help set " ""
    check "padmist-cli list " ""
    check "padmist-cli me" "metrics"
    check "padmist-cli mi" "mirror"
    check "padmist-cli metrics --" "--output|$globals"
    check "padmist-cli metrics --output " "padmist.prom|sub|more"
    check "padmist-cli metrics --output=p" "padmist.prom"
    check "padmist-cli metrics --output padmist.prom " ""
    check "padmist-cli mirror --" "--json|$globals"
    check "padmist-cli mirror " "sub|more"
    check "padmist-cli mirror s" "sub"
    check "padmist-cli mirror --json sub " ""
    exit $((failures > 0))
fi

mkdir -p "$scratch_parent"
scratch=$(mktemp -d "$scratch_parent/completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Firmware files in both letter cases, a name with a blank, files of other kinds, folders.
mkdir -p "$scratch/files/sub" "$scratch/files/more" "$scratch/bus" "$scratch/empty-bus"
touch "$scratch/files/new.uld" "$scratch/files/OLD.ULD" "$scratch/files/my firmware.uld" \
    "$scratch/files/notes.txt" "$scratch/files/plan.ini" "$scratch/files/SCHOOL.INI" \
    "$scratch/files/uld" "$scratch/files/padmist.prom" "$scratch/files/sub/inner.uld" "$scratch/files/sub/other.ini"
# Two ports on the virtual bus, and what is not a port's device file.
touch "$scratch/bus/COM3.dev" "$scratch/bus/COM12.dev" "$scratch/bus/COM3.claim" "$scratch/bus/.COM5.dev.tmp" \
    "$scratch/bus/COMx.dev" "$scratch/empty-bus/COM4.claim"

modes=(plain)
bash_completion_script=${BASH_COMPLETION_SCRIPT:-/usr/share/bash-completion/bash_completion}
if [ -f "$bash_completion_script" ]; then
    modes+=(bash-completion)
else
    echo "note: $bash_completion_script not found, the completion is checked without bash-completion only" >&2
fi

status=0
for mode in "${modes[@]}"; do
    env -i PATH="$PATH" HOME="$scratch" BASH_COMPLETION_SCRIPT="$bash_completion_script" \
        bash --norc --noprofile "$0" "$completion" "$scratch_parent" --table "$mode" "$scratch" || status=1
done
[ $status -eq 0 ] && echo "padmist-cli completion checked (${modes[*]})"
exit $status
