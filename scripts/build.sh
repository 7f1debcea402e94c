#!/usr/bin/env bash
# Configures and builds (after installing what is missing). Every switch is
# passed each time, so nothing one build turned on stays in the next one's cache.
#   scripts/build.sh            the program alone, into build/
#   scripts/build.sh --bench    the same plus the benchmark programs (build/bin/)
#   scripts/build.sh --tests    tests, test hooks and -Werror, into build-test/
# CLACKWAVE_BUILD_DIR names another folder, for example one configured with
# CC=clang-16 CXX=clang++-16; CLACKWAVE_JOBS caps the parallel compilers
# (default: one per core). Further arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build tests=OFF bench=OFF
case "${1:-}" in
  --tests) dir=build-test tests=ON; shift ;;
  --bench) bench=ON; shift ;;
esac
dir=${CLACKWAVE_BUILD_DIR:-$dir}
bash scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCLACKWAVE_TESTS=$tests -DCLACKWAVE_TEST_HOOKS=$tests -DCLACKWAVE_WERROR=$tests -DCLACKWAVE_BENCH=$bench \
  "$@" >/dev/null
cmake --build "$dir" --parallel "${CLACKWAVE_JOBS:-$(nproc)}"
