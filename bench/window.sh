#!/usr/bin/env bash
# The windowed program beside a bare WebKitGTK window showing the same built
# page (bench/bare_webview.cpp): launch to the first render of Home (the
# page's "ui.mounted"), the resident memory of each process tree idle on
# Home, key press to the logo's pressed state (trace stage ui_write, after the
# engine handled the key) and idle CPU while hidden in the tray. Figures
# only, no goals asserted.
#   bench/window.sh      RUNS=5 KEYS=50 SECONDS_IDLE=30 bench/window.sh
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${STAGE:-}" ]; then bash "$ROOT/scripts/build.sh" --bench >/dev/null; STAGE="$ROOT/build/stage"; fi
BIN="${BIN:-$ROOT/build/bin}"
source "$ROOT/bench/session.sh"
bench_session_start

exec 8< <(dbus-daemon --session --nofork --print-address=1 & echo "pid $!"; wait)
read -r _ DBUS_PID <&8; read -r DBUS_SESSION_BUS_ADDRESS <&8
BENCH_PIDS+=("$DBUS_PID"); export DBUS_SESSION_BUS_ADDRESS NO_AT_BRIDGE=1
"$BIN/page_snapshot" >"$BENCH_DIR/snapshot.json"
pacat --latency-msec=5 -d bench_out /dev/zero & BENCH_PIDS+=($!)

python3 - "$BENCH_APP" "$BIN" "$BENCH_DIR" <<'PY'
import os, signal, statistics, subprocess, sys, threading, time
app, bin_dir, bench_dir = sys.argv[1:4]
runs = int(os.environ.get("RUNS", "5"))
keys = int(os.environ.get("KEYS", "50"))
idle = float(os.environ.get("SECONDS_IDLE", "30"))

def tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                stat = open(f"/proc/{entry}/stat").read()
            except OSError:
                continue
            ppid = int(stat.rsplit(")", 1)[1].split()[1])
            children.setdefault(ppid, []).append(int(entry))
    out, todo = [], [root]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, []))
    return out

def field(pid, path, name):
    try:
        for line in open(f"/proc/{pid}/{path}"):
            if line.startswith(name):
                return int(line.split()[1])
    except OSError:
        pass
    return 0

def memory(root):
    pids = tree(root)
    rss = sum(field(p, "status", "VmRSS:") for p in pids)
    pss = sum(field(p, "smaps_rollup", "Pss:") for p in pids)
    names = sorted(open(f"/proc/{p}/comm").read().strip() for p in pids if os.path.exists(f"/proc/{p}/comm"))
    return rss / 1024, pss / 1024, names

def thread_times(root):
    """Nanoseconds on a CPU of each thread of the tree: the scheduler's own
    count, where clock ticks would round a few milliseconds to 0 or 10."""
    times = {}
    for pid in tree(root):
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in threads:
            try:
                times[int(tid)] = int(open(f"/proc/{pid}/task/{tid}/schedstat").read().split()[0])
            except OSError:
                pass
    return times

def cpu_seconds(root, seconds):
    """CPU time of the tree over `seconds`, read every second: a thread that
    ends takes with it only what it ran since the last reading."""
    start = thread_times(root)
    last = dict(start)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(min(1.0, max(0.0, end - time.monotonic())))
        last.update(thread_times(root))
    used = {tid: value - start.get(tid, 0) for tid, value in last.items()}
    return sum(used.values()) / 1e9, used

def thread_name(tid):
    try:
        return open(f"/proc/{tid}/comm").read().strip()
    except OSError:
        return "(ended)"

class Run:
    """A program whose output lines are read as they come."""
    def __init__(self, argv, env=None):
        self.start = time.monotonic()
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        self.lines, self.cond = [], threading.Condition()
        threading.Thread(target=self.read, daemon=True).start()
    def read(self):
        for line in self.process.stdout:
            with self.cond:
                self.lines.append((time.monotonic(), line))
                self.cond.notify_all()
    def wait_line(self, text, timeout=60):
        with self.cond:
            ok = self.cond.wait_for(lambda: any(text in l for _, l in self.lines), timeout)
            if not ok:
                raise SystemExit(f"no line with {text!r}:\n" + "".join(l for _, l in self.lines[-30:]))
            return next(t for t, l in self.lines if text in l) - self.start
    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=30)

def launch_once(argv, mounted_line):
    run = Run(argv)
    launch = 1000 * run.wait_line(mounted_line)
    time.sleep(5)  # let the tree settle on Home
    rss, pss, names = memory(run.process.pid)
    run.stop()
    return launch, rss, pss, names

# The two take turns, each first every other time, so a change of the
# machine's load falls on both.
programs = {
    "ours": ([app], "🎵 Loading current soundpacks on startup"),
    "bare": ([f"{bin_dir}/bare_webview", f"{os.path.dirname(app)}/ui", f"{bench_dir}/snapshot.json"], "mounted"),
}
print("load average at the start: " + " ".join(f"{x:.1f}" for x in os.getloadavg()) + f" ({os.cpu_count()} cores)")
samples = {name: [] for name in programs}
for i in range(runs):
    order = list(programs) if i % 2 == 0 else list(reversed(programs))
    for name in order:
        samples[name].append(launch_once(*programs[name]))

def medians(name):
    got = samples[name]
    return (statistics.median(s[0] for s in got), statistics.median(s[1] for s in got),
            statistics.median(s[2] for s in got), got[-1][3])

ours, bare = medians("ours"), medians("bare")
print(f"{'':28}{'Clackwave':>12}{'bare WebKitGTK':>16}")
print(f"{'launch to first render':28}{ours[0]:>10.0f}ms{bare[0]:>14.0f}ms   (median of {runs})")
print(f"{'process tree RSS, idle Home':28}{ours[1]:>10.1f}MB{bare[1]:>14.1f}MB   ({100 * (ours[1] / bare[1] - 1):+.1f} %)")
print(f"{'process tree PSS, idle Home':28}{ours[2]:>10.1f}MB{bare[2]:>14.1f}MB   ({100 * (ours[2] / bare[2] - 1):+.1f} %)")
print(f"  Clackwave tree: {', '.join(ours[3])}")
print(f"  bare tree:      {', '.join(bare[3])}")

# Key press to the logo's pressed state.
run = Run([app], dict(os.environ, CLACKWAVE_TRACE="1"))
run.wait_line("🎵 Loading current soundpacks on startup")
run.wait_line("Raw Input registered")
time.sleep(2)
names = "asdfghjkl"
for i in range(keys):
    subprocess.run(["xdotool", "key", "--delay", "40", names[i % len(names)]], check=True)
    time.sleep(0.06)
time.sleep(1)
run.stop()
hops = []
for _, line in run.lines:
    if "🔬 TRACE key=" in line and "->ui_write=" in line:
        ui_event = float(line.split("->ui_event=")[1].split("ms")[0])
        ui_write = float(line.split("->ui_write=")[1].split("ms")[0])
        hops.append(ui_event + ui_write)
if hops:
    hops.sort()
    print(f"engine handled -> ui_write   median {statistics.median(hops):.2f} ms, "
          f"p95 {hops[int(0.95 * (len(hops) - 1))]:.2f} ms over {len(hops)} key events")
else:
    print("engine handled -> ui_write   no trace lines")

# Idle CPU while hidden in the tray.
watcher = subprocess.Popen([f"{bin_dir}/sni_watcher"], stdout=subprocess.PIPE, text=True)
assert watcher.stdout.readline().strip() == "ready"
run = Run([app, "--minimized"])
watcher.stdout.readline()  # the item registered
run.wait_line("🌍 Initializing global config context")
time.sleep(5)
t0 = time.monotonic()
used, by_thread = cpu_seconds(run.process.pid, idle)
t1 = time.monotonic()
print(f"idle CPU hidden in the tray  {100 * used / (t1 - t0):.3f} % of one core over {t1 - t0:.0f} s "
      f"(whole tree)")
busiest = sorted(by_thread.items(), key=lambda item: -item[1])[:5]
print("  busiest threads: " + ", ".join(f"{thread_name(tid)} {100 * ns / 1e9 / (t1 - t0):.3f} %" for tid, ns in busiest))
run.stop()
watcher.terminate()
print("load average at the end: " + " ".join(f"{x:.1f}" for x in os.getloadavg()))
PY
