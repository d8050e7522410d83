#!/usr/bin/env bash
# ansible-lint (production profile) finds nothing in the collection harlune.padmist, as built into its
# tarball and installed: the modules' documentation, the example playbook and the collection's metadata;
# nor does pyflakes in the modules' Python.
# ansible-test sanity needs to fetch pip into its own environments, which an offline machine cannot.
# Usage: ansible_lint_test.sh <collection source> <folder for temporary files>
set -euo pipefail
source_dir=$1
mkdir -p "$2"
work=$(mktemp -d "$(cd "$2" && pwd)/lint-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The modules' Python, which ansible-lint does not read: undefined names, unused imports, syntax.
if ! report=$(/usr/bin/python3 -m pyflakes "$source_dir/plugins" 2>&1); then
    echo "pyflakes finds problems in the modules:" >&2
    echo "$report" >&2
    exit 1
fi
# ansible-lint keeps its cache under the home folder and discovers files through git: the copy is a
# repository of its own, outside the project's (whose .gitignore hides the build folder).
export HOME=$work/home XDG_CACHE_HOME=$work/cache NO_COLOR=1 ANSIBLE_COLLECTIONS_PATH=$work/collections
ansible-galaxy collection build --output-path "$work" "$source_dir" >/dev/null
ansible-galaxy collection install --offline -p "$work/collections" "$work"/harlune-padmist-*.tar.gz >/dev/null 2>&1
cd "$work/collections/ansible_collections/harlune/padmist"
git init -q . && git add -A
if ! report=$(ansible-lint --offline --profile production --strict 2>&1); then
    echo "ansible-lint finds problems in the collection:" >&2
    echo "$report" >&2
    exit 1
fi
# A run that looked at nothing passes as well; it must have read the modules and the playbook.
echo "$report"
grep -Eq "Passed with production profile: 0 failure\(s\), 0 warning\(s\) on [1-9][0-9]* files" <<<"$report" || {
    echo "ansible-lint linted no file" >&2
    exit 1
}
# Without the modules the example's options go unchecked (the fqcn rule's own lookup misses them, a
# warning of its own that changes nothing here).
grep -q "Unable to load module" <<<"$report" && { echo "ansible-lint could not load the modules" >&2; exit 1; }
exit 0
