#!/usr/bin/env bash
# Builds the tests (build-test/, apart from the program's build/) and runs every
# test, the layer check among them, inside a private X display and sound server.
# CLACKWAVE_BUILD_DIR names another build folder (see build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --tests

source scripts/session.sh
session_start
# The program's release checks go to a closed port on this machine, never out.
export CLACKWAVE_TEST_RELEASES_API_BASE=http://127.0.0.1:9
export CLACKWAVE_TEST_RELEASES_SITE_BASE=http://127.0.0.1:9

ctest --test-dir "${CLACKWAVE_BUILD_DIR:-build-test}" --output-on-failure --parallel "$(nproc)" "$@"

