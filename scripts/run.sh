#!/usr/bin/env bash
# Sets up, builds the release configuration of the program (only what it needs; the benchmarks
# are bench/run_all.sh's) and starts it; its arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
# A unity build (eight files to a compile) makes the first build much shorter.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVN_TESTS=OFF \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 >/dev/null
cmake --build build/release -j "${VN_JOBS:-$(nproc)}" --target velvona
exec build/release/velvona "$@"
