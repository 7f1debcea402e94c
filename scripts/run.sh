#!/usr/bin/env bash
# Builds the program alone (build/), then runs it from the build tree's
# installed-copy layout.
# Arguments are passed on: scripts/run.sh --headless
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/stage/clackwave "$@"
