#!/usr/bin/env bash
# The whole suite built with clang-16 under ASan and UBSan, the fuzz targets
# with it (ctest runs each over its seeds), then each fuzz target for
# CLACKWAVE_FUZZ_SECONDS (20) seconds. The build folder is build-fuzz/, or
# CLACKWAVE_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
export CLACKWAVE_BUILD_DIR=${CLACKWAVE_BUILD_DIR:-build-fuzz}
export CC=clang-16 CXX=clang++-16
bash scripts/install-deps.sh
# Configured once with the option; scripts/test.sh keeps it.
cmake -S . -B "$CLACKWAVE_BUILD_DIR" -G Ninja -DCLACKWAVE_FUZZ=ON >/dev/null
source tests/support/sanitizers/env.sh
bash scripts/test.sh "$@"
bash tests/fuzz/run.sh "${CLACKWAVE_FUZZ_SECONDS:-20}"
