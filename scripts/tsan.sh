#!/usr/bin/env bash
# Builds the tests whose code runs on several threads with ThreadSanitizer (gcc, RelWithDebInfo, in
# build/tsan) and runs them: the logger, the USB/serial device monitor, the update check's worker and
# download, the flashing library's engine and sessions, and the one-instance hand-over. A data race
# fails the test that showed it. Qt and the system libraries are not instrumented; the races reported
# inside them alone are suppressed in scripts/tsan.supp. Not part of scripts/test.sh (slow; run it
# after changing threaded code).
# Usage: scripts/tsan.sh [ctest arguments...]        JOBS=<n> sets the build's parallel jobs (default 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/tsan"
"$root/scripts/deps.sh" test

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/build.ninja" ]; then
    # gcc: clang 14's sanitizer runtime fails a check of its own in the child of every process that Qt
    # starts (QProcess), which several of these tests do.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ "${launcher[@]}" \
        -DPADMIST_SANITIZE_THREAD=ON -DPADMIST_BUILD_TESTS=ON -DPADMIST_BUILD_BENCH=OFF
fi
# The build runs instrumented tools of its own (padmist-rawpicture), so the suppressions apply there too.
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp second_deadlock_stack=1 halt_on_error=0 exitcode=66 ${TSAN_OPTIONS:-}"
targets=(support_tests device_monitor_tests update_check_tests distributionserver_engine_tests
    distributionserver_api_tests ui_shell_test ui_instance_test)
cmake --build "$build" --parallel "${JOBS:-2}" --target "${targets[@]}"

# The suites of those executables that start threads (or processes that do).
tests='^(LoggerTest|LoggerRegistry|LogWriterFormat|MonitorTest|UpdateCheckTest|UpdateCheckFailureTest|SerialEngine|UdpEngine|ServerLogFile|SessionApi|OneInstanceTest|OneInstanceProcessTest)\.'
# Left out: after a test's main thread has started a process through Qt, the sanitizer no longer sees
# that thread's locks (its reports show writes made under a lock as made without one). These two start
# a helper process and then take locks on the main thread; the code they reach runs in the other tests.
left_out='^(LoggerTest\.LogFileHeldByAnotherWriter|UpdateCheckTest\.StaticWebServerOfTheSystem)$'
cd "$build"
QT_QPA_PLATFORM=offscreen ctest -R "$tests" -E "$left_out" --output-on-failure --timeout 900 "$@"
