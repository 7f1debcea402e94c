#!/usr/bin/env bash
# Configures and builds into build/ (after installing what is missing).
# CLACKWAVE_BUILD_DIR names another folder, for example one configured with
# CC=clang-16 CXX=clang++-16.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${CLACKWAVE_BUILD_DIR:-build}
bash scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
