#!/usr/bin/env bash
# Longer fuzzing of the theme readers: scripts/fuzz.sh with SECONDS per target
# (default 600). The corpus in build-fuzz/corpus grows from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/fuzz.sh "${1:-600}"
