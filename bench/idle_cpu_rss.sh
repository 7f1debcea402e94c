#!/usr/bin/env bash
# Console mode at rest: CPU time used over 60 s without input (goal < 0.2 %
# of one core) and resident memory with both packs loaded (goal <= 40 MB),
# for the program and for its input worker process.
#   bench/idle_cpu_rss.sh      SECONDS_IDLE=30 bench/idle_cpu_rss.sh
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
IDLE="${SECONDS_IDLE:-60}"
# STAGE=<folder> measures an already built copy instead of building build/.
if [ -z "${STAGE:-}" ]; then bash "$ROOT/scripts/build.sh" >/dev/null; STAGE="$ROOT/build/stage"; fi
source "$ROOT/bench/session.sh"
bench_session_start

# Keep the sink running, as a desktop's sound server would be.
pacat --latency-msec=5 -d bench_out /dev/zero & BENCH_PIDS+=($!)
"$BENCH_APP" --headless >"$BENCH_DIR/run.log" 2>&1 & APP=$!; BENCH_PIDS+=($APP)
for _ in $(seq 1 1000); do grep -q 'Listening' "$BENCH_DIR/run.log" && break; sleep 0.01; done
grep -q 'Listening' "$BENCH_DIR/run.log" || { cat "$BENCH_DIR/run.log"; exit 1; }
sleep 3
WORKER="$(pgrep -P "$APP" | head -1 || true)"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
HZ="$(getconf CLK_TCK)"
a0=$(ticks "$APP"); w0=$([ -n "$WORKER" ] && ticks "$WORKER" || echo 0)
t0=$(date +%s%N)
sleep "$IDLE"
a1=$(ticks "$APP"); w1=$([ -n "$WORKER" ] && ticks "$WORKER" || echo 0)
t1=$(date +%s%N)

python3 - "$a0" "$a1" "$w0" "$w1" "$t0" "$t1" "$HZ" "$(rss_kb "$APP")" "${WORKER:+$(rss_kb "$WORKER")}" <<'PY'
import sys
a0, a1, w0, w1, t0, t1, hz = (float(x) for x in sys.argv[1:8])
rss_app = float(sys.argv[8])
rss_worker = sys.argv[9] if len(sys.argv) > 9 else ""
wall = (t1 - t0) / 1e9
print(f"idle wall time          {wall:.1f} s")
print(f"program CPU             {100 * (a1 - a0) / hz / wall:.3f} % of one core (goal < 0.2 %)")
print(f"input worker CPU        {100 * (w1 - w0) / hz / wall:.3f} % of one core")
print(f"program resident memory {rss_app / 1024:.1f} MB (goal <= 40 MB)")
if rss_worker:
    print(f"worker resident memory  {float(rss_worker) / 1024:.1f} MB")
PY
kill -INT "$APP"
