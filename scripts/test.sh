#!/usr/bin/env bash
# Builds the tests (build-test/, apart from the program's build/) and runs every
# test, the layer check among them, inside a private X display and sound server.
# CLACKWAVE_BUILD_DIR names another build folder (see build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --tests

export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1
# The program's release checks go to a closed port on this machine, never out.
export CLACKWAVE_TEST_RELEASES_API_BASE=http://127.0.0.1:9
export CLACKWAVE_TEST_RELEASES_SITE_BASE=http://127.0.0.1:9
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$XDG_RUNTIME_DIR"; }
trap cleanup EXIT

exec 9>"$XDG_RUNTIME_DIR/display"
Xvfb -displayfd 9 -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 & pids+=($!)
exec 9>&-
until [ -s "$XDG_RUNTIME_DIR/display" ]; do sleep 0.01; done
export DISPLAY=":$(cat "$XDG_RUNTIME_DIR/display")"

# Off the session bus: a server there would keep the tests' private servers from starting.
DBUS_SESSION_BUS_ADDRESS=disabled: pulseaudio --daemonize=no --exit-idle-time=-1 -n --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=test_out rate=48000" \
  --log-target=file:"$XDG_RUNTIME_DIR/pulse.log" >/dev/null 2>&1 & pids+=($!)
until pactl info >/dev/null 2>&1; do sleep 0.01; done
pactl set-default-sink test_out

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")

ctest --test-dir "${CLACKWAVE_BUILD_DIR:-build-test}" --output-on-failure --parallel "$(nproc)" "$@"

