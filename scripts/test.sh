#!/usr/bin/env bash
# Builds everything twice (warnings as errors; ASan+UBSan) and runs every test in both builds.
# Fails when a test fails or when no test ran.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" test

jobs=$(nproc)
run_suite() {
    local name=$1
    shift
    local build="$root/build/$name"
    echo "=== $name build ==="
    cmake -S "$root" -B "$build" -G Ninja -DPADMIST_BUILD_TESTS=ON -DWARNINGS_AS_ERRORS=ON "$@"
    cmake --build "$build" --parallel "$jobs"
    echo "=== $name tests ==="
    local log="$build/ctest-output.txt"
    set +e
    # Each GoogleTest program writes its cases' results (skipped ones with their reason) as XML there.
    rm -rf "$build/test-results"
    (cd "$build" && QT_QPA_PLATFORM=offscreen GTEST_OUTPUT="xml:$build/test-results/" ctest --output-on-failure --timeout 600 -j "$jobs") 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    set -e
    if [ "$rc" -ne 0 ]; then
        echo "$name: tests failed" >&2
        exit "$rc"
    fi
    if grep -q "No tests were found" "$log" || ! grep -Eq "tests passed, 0 tests failed out of [1-9]" "$log"; then
        echo "$name: no tests ran" >&2
        exit 1
    fi
}

run_suite ci -DCMAKE_BUILD_TYPE=Debug
# Benchmarks are already compiled by the first build; the sanitizer build only needs the tests.
run_suite asan -DCMAKE_BUILD_TYPE=Debug -DPADMIST_SANITIZE=ON -DPADMIST_BUILD_BENCH=OFF
echo "All test suites passed."
