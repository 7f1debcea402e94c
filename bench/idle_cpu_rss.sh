#!/usr/bin/env bash
# Console mode at rest and while typing, beside a peer key-sound program and
# a bare SDL2 program, all in the same session:
# - CPU time used over SECONDS_IDLE s without input (goal < 0.2 % of one core);
# - RSS and PSS (from /proc/PID/smaps_rollup) of the process tree and of each
#   process, with both packs loaded and TYPE_RATE keys/s typed (goals: input
#   worker <= 8 MB RSS, console tree <= 24 MB RSS).
#   bench/idle_cpu_rss.sh      SECONDS_IDLE=10 TYPE_SECONDS=5 bench/idle_cpu_rss.sh
# PEER=0 skips the peer program (installed here, with apt-get, when missing).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
HARNESS="${KEYLAT_DIR:-$ROOT/../shared/bench/keylat}"
IDLE="${SECONDS_IDLE:-60}"
TYPE_SECONDS="${TYPE_SECONDS:-10}"
TYPE_RATE="${TYPE_RATE:-15}"
PEER="${PEER:-1}"
# STAGE=<folder> measures an already built copy instead of building build/.
if [ -z "${STAGE:-}" ]; then bash "$ROOT/scripts/build.sh" >/dev/null; STAGE="$ROOT/build/stage"; fi

if [ "$PEER" = 1 ] && ! [ -x /usr/games/buckle ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends bucklespring >/dev/null \
    || { DEBIAN_FRONTEND=noninteractive $SUDO apt-get update -q >/dev/null &&
         DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends bucklespring >/dev/null; }
fi

source "$ROOT/bench/session.sh"
bench_session_start

# Keep the sink running, as a desktop's sound server would be.
pacat --latency-msec=5 -d bench_out /dev/zero & BENCH_PIDS+=($!)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
HZ="$(getconf CLK_TCK)"

# The process and all its descendants, one PID a line.
tree() {
  echo "$1"
  local child
  for child in $(pgrep -P "$1" || true); do tree "$child"; done
}

# "label pid rss_kb pss_kb" for each process of the tree.
memory_lines() {
  local label="$1" pid
  for pid in $(tree "$2"); do
    # A short-lived child may be gone by now.
    local name; name="$({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | cut -c1-40)" || continue
    [ -n "$name" ] || continue
    awk -v label="$label" -v pid="$pid" -v name="$name" \
      '/^Rss:/ {rss = $2} /^Pss:/ {pss = $2} END {printf "%s\t%s\t%s\t%s\t%s\n", label, pid, rss, pss, name}' \
      "/proc/$pid/smaps_rollup" 2>/dev/null || true
  done
}

# Types TYPE_RATE keys a second for TYPE_SECONDS, measures the tree of $2 at
# the end while the keys still go on, then waits for the typing to end.
typing_memory() {
  local count=$((TYPE_RATE * TYPE_SECONDS)) keys=() i
  for ((i = 0; i < count; i++)); do keys+=("$(printf '%s' asdfjkl | cut -c$((i % 7 + 1)))"); done
  xdotool key --delay $((1000 / TYPE_RATE)) "${keys[@]}" & local typist=$!
  sleep $((TYPE_SECONDS - 1))
  memory_lines "$1" "$2" >>"$BENCH_DIR/memory.tsv"
  wait "$typist"
}

: >"$BENCH_DIR/memory.tsv"

# Clackwave, console mode (both packs load at start).
"$BENCH_APP" --headless >"$BENCH_DIR/run.log" 2>&1 & APP=$!; BENCH_PIDS+=($APP)
for _ in $(seq 1 1000); do grep -q 'Listening' "$BENCH_DIR/run.log" && break; sleep 0.01; done
grep -q 'Listening' "$BENCH_DIR/run.log" || { cat "$BENCH_DIR/run.log"; exit 1; }
sleep 3
WORKER="$(pgrep -P "$APP" | head -1 || true)"
a0=$(ticks "$APP"); w0=$([ -n "$WORKER" ] && ticks "$WORKER" || echo 0)
t0=$(date +%s%N)
sleep "$IDLE"
a1=$(ticks "$APP"); w1=$([ -n "$WORKER" ] && ticks "$WORKER" || echo 0)
t1=$(date +%s%N)
typing_memory clackwave "$APP"
kill -INT "$APP"; wait "$APP" 2>/dev/null || true

# The peer program, same session, same typing.
if [ "$PEER" = 1 ]; then
  /usr/games/buckle >"$BENCH_DIR/peer.log" 2>&1 & PEER_PID=$!; BENCH_PIDS+=($PEER_PID)
  sleep 3
  kill -0 "$PEER_PID" 2>/dev/null || { echo "the peer program ended:"; cat "$BENCH_DIR/peer.log"; exit 1; }
  typing_memory bucklespring "$PEER_PID"
  kill "$PEER_PID"; wait "$PEER_PID" 2>/dev/null || true
fi

# A bare SDL2 program: XInput2 keys to a 128-frame stream.
cc -O2 -o "$BENCH_DIR/sdl_click" "$HARNESS/sdl_click_xi2.c" $(pkg-config --cflags --libs sdl2 x11 xi) -lm
"$BENCH_DIR/sdl_click" --samples 128 >"$BENCH_DIR/sdl.log" 2>&1 & SDL_PID=$!; BENCH_PIDS+=($SDL_PID)
sleep 3
typing_memory "bare SDL2" "$SDL_PID"
kill "$SDL_PID"; wait "$SDL_PID" 2>/dev/null || true

python3 - "$a0" "$a1" "$w0" "$w1" "$t0" "$t1" "$HZ" "$TYPE_RATE" "$BENCH_DIR/memory.tsv" <<'PY'
import sys
a0, a1, w0, w1, t0, t1, hz, rate = (float(x) for x in sys.argv[1:9])
wall = (t1 - t0) / 1e9
print(f"idle wall time          {wall:.1f} s")
print(f"program CPU             {100 * (a1 - a0) / hz / wall:.3f} % of one core (goal < 0.2 %)")
print(f"input worker CPU        {100 * (w1 - w0) / hz / wall:.3f} % of one core")
print()
print(f"memory while typing {rate:.0f} keys/s (MB)     RSS     PSS")
trees = {}
for line in open(sys.argv[9]):
    label, pid, rss, pss, name = line.rstrip("\n").split("\t")
    trees.setdefault(label, []).append((int(rss) / 1024, int(pss) / 1024, name.strip()))
goals = {"clackwave": " (goal <= 24 MB RSS)"}
for label, processes in trees.items():
    rss = sum(p[0] for p in processes)
    pss = sum(p[1] for p in processes)
    print(f"{label + ' tree':<36}{rss:8.1f}{pss:8.1f}{goals.get(label, '')}")
    for index, (r, p, name) in enumerate(processes):
        role = name
        if label == "clackwave":
            role = "main process" if index == 0 else "input worker" if "--input-worker" in name else name
        goal = " (goal <= 8 MB RSS)" if role == "input worker" else ""
        print(f"  {role[:34]:<34}{r:8.1f}{p:8.1f}{goal}")
PY
