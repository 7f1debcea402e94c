#!/usr/bin/env bash
# A look edit on the Customize page, in the real window with the real back
# end (the test build's stage, driven through WebKitWebDriver): from the click
# on a ready-made colours item, and from a typed logo border colour, to the
# window's element carrying the new look and to the next painted frame.
# Prints figures; asserts nothing.
#   bench/customize_look.sh            EDITS=40 bench/customize_look.sh
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
STAGE="${STAGE:-$ROOT/build-test/stage}"
[ -x "$STAGE/clackwave" ] || bash "$ROOT/scripts/build.sh" --tests >/dev/null
work=$(mktemp -d /tmp/cw-lookbench.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/run"; mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
exec 9>"$work/display"; Xvfb -displayfd 9 -nolisten tcp -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 & pids+=($!); exec 9>&-
until [ -s "$work/display" ]; do sleep 0.01; done
export DISPLAY=":$(tr -d '\n' <"$work/display")" NO_AT_BRIDGE=1
DBUS_SESSION_BUS_ADDRESS=disabled: pulseaudio --daemonize=no --exit-idle-time=-1 -n --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=bench_out rate=48000" --log-target=file:"$work/pulse.log" >/dev/null 2>&1 & pids+=($!)
until pactl info >/dev/null 2>&1; do sleep 0.01; done
export CW_STAGE_DIR="$STAGE" CLACKWAVE_TEST_RELEASES_API_BASE=http://127.0.0.1:9 CLACKWAVE_TEST_RELEASES_SITE_BASE=http://127.0.0.1:9
python3 "$ROOT/bench/customize_look.py"
