#!/usr/bin/env bash
# Sets up, builds the release configuration (with the benchmarks) and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVN_TESTS=OFF -DVN_BENCH=ON >/dev/null
cmake --build build/release -j "$(nproc)"
exec build/release/host/velvona "$@"
