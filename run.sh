#!/usr/bin/env bash
# Installs what the program needs that is missing, builds the program and starts it; arguments
# go to the program. The test tools come only with ./test.sh, and a build folder that it made
# keeps its tests.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
tests=OFF
grep -qs '^LEDGROVE_TESTS:BOOL=ON' build/CMakeCache.txt && tests=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEDGROVE_TESTS=$tests
cmake --build build -j "$(nproc)" --target ledgrove
exec build/bin/ledgrove "$@"
