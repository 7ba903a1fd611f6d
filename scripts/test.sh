#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the thread tests under ThreadSanitizer. CTest runs a process
# per test suite, and each test binary once more whole in random order. Ends with the list of
# skipped tests. Unity builds (batches of 8 files) keep a cold build short; they live in their own
# build folders, so that developer builds in build/asan and build/tsan stay per file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${VN_JOBS:-$(nproc)}
# Let ccache hit across clones in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8)

cmake -S . -B build/ci-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVN_SANITIZE=address "${unity[@]}" >/dev/null
cmake --build build/ci-asan -j "$jobs"

cmake -S . -B build/ci-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVN_SANITIZE=thread "${unity[@]}" >/dev/null
cmake --build build/ci-tsan -j "$jobs" --target vn_threads_tests

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
# GLib and GTK keep what they set up at start-up for the life of the process (the x11 tests).
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-gtk.supp
export UBSAN_OPTIONS=print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
log=build/ci-tests.log
: >"$log"
status=0
# The suites' gtest reports, read for the tests skipped inside a suite.
rm -rf build/ci-tsan/test-results build/ci-asan/test-results
# Thread tests time their threads (bursts, stalls, wake-ups): half the jobs leaves them room.
# The random-order runs go once, under AddressSanitizer.
ctest --test-dir build/ci-tsan -L threads -LE shuffle --output-on-failure -j "$(( (jobs + 1) / 2 ))" 2>&1 | tee -a "$log" || status=1
ctest --test-dir build/ci-asan -LE 'jack|program_x11' --output-on-failure -j "$jobs" 2>&1 | tee -a "$log" || status=1
# JACK's dummy driver and the whole program under a desktop miss periods while the other tests
# load every core: they run after the rest, one at a time.
ctest --test-dir build/ci-asan -L 'jack|program_x11' --output-on-failure -j 1 2>&1 | tee -a "$log" || status=1

echo "Skipped tests:"
{
  grep -E '\(Skipped\)$' "$log" | sed -E 's/^[[:space:]]*[0-9]+ - /  /; s/ \(Skipped\)$//' || true
  # build/…/test-results/<binary>.<Suite>.xml: a <testcase name=… result="skipped" … classname="Suite">
  grep -H 'result="skipped"' build/ci-{tsan,asan}/test-results/*.xml 2>/dev/null |
    sed -E 's|^.*/([^/.]+)\.[^/]*\.xml:.* name="([^"]*)".* classname="([^"]*)".*$|  \1.\3.\2|' || true
} | sort -u | grep . || echo "  none"
exit $status
