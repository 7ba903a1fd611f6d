#!/usr/bin/env bash
# Sets up, builds the release configuration of the program (only what it needs; the benchmarks
# are bench/run_all.sh's) and starts it; its arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVN_TESTS=OFF >/dev/null
cmake --build build/release -j "${VN_JOBS:-$(nproc)}" --target velvona
exec build/release/velvona "$@"
