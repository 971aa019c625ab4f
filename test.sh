#!/usr/bin/env bash
# Installs what is missing (the program's packages and the test tools), builds everything and
# runs every test; JOBS=N uses N cores (all by default). Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
jobs="${JOBS:-$(nproc)}"
./scripts/deps.sh --tests
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEDGROVE_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure "$@"
