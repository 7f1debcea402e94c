#!/usr/bin/env bash
# Key-to-sound latency of `clackwave --headless`: builds the program and the
# shared keylat harness, then measures presses (and releases with RELEASE=1)
# on a private Xvfb + PulseAudio null sink. Goal: median <= 6 ms, p95 <= 9 ms.
#   bench/keylat.sh            KEYS=100 RELEASE=1 bench/keylat.sh
#   APP_ARGS="--soundpack cherrymx-blue-abs" bench/keylat.sh   (another pack for the run)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
HARNESS="${KEYLAT_DIR:-$ROOT/../shared/bench/keylat}"
KEYS="${KEYS:-50}"
RELEASE="${RELEASE:-0}"
# STAGE=<folder> measures an already built copy instead of building build/.
if [ -z "${STAGE:-}" ]; then bash "$ROOT/scripts/build.sh" >/dev/null; STAGE="$ROOT/build/stage"; fi
source "$ROOT/bench/session.sh"
bench_session_start

cc -O2 -Wall -o "$BENCH_DIR/keylat" "$HARNESS/keylat.c" \
  $(pkg-config --cflags --libs libpulse-simple libpulse x11 xtst) -lpthread -lm

REL=(); [ "$RELEASE" = 1 ] && REL=(--release)
"$BENCH_DIR/keylat" --sink bench_out --keys "$KEYS" --warmup 1 "${REL[@]}" --label clackwave \
  --csv "$BENCH_DIR/clackwave.csv" -- "$BENCH_APP" --headless ${APP_ARGS:-} >"$BENCH_DIR/keylat.log" 2>&1 \
  || { cat "$BENCH_DIR/keylat.log"; exit 1; }
grep -E '^clackwave (press|release|record)' "$BENCH_DIR/keylat.log"
