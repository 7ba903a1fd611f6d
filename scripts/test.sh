#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the thread tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${VN_JOBS:-$(nproc)}
# Let ccache hit across clones in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVN_SANITIZE=address >/dev/null
cmake --build build/asan -j "$jobs"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVN_SANITIZE=thread >/dev/null
cmake --build build/tsan -j "$jobs" --target vn_threads_tests

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
status=0
ctest --test-dir build/tsan -L threads --output-on-failure -j "$jobs" || status=1
ctest --test-dir build/asan --output-on-failure -j "$jobs" || status=1
exit $status
