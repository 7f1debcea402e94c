#!/usr/bin/env bash
# A longer fuzzing campaign: builds the fuzz targets (clang-16, ASan, UBSan)
# into build-fuzz/ and fuzzes each for SECONDS (600), JOBS at a time (half the
# cores). Prints executions, corpus size and findings per target.
#   bench/fuzz.sh [SECONDS] [JOBS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
export CLACKWAVE_BUILD_DIR=${CLACKWAVE_BUILD_DIR:-build-fuzz}
bash scripts/install-deps.sh
CC=clang-16 CXX=clang++-16 cmake -S . -B "$CLACKWAVE_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLACKWAVE_FUZZ=ON >/dev/null
cmake --build "$CLACKWAVE_BUILD_DIR" --parallel "$(nproc)" >/dev/null
exec bash tests/fuzz/run.sh "${1:-600}" "${@:2}"
