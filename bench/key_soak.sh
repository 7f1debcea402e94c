#!/usr/bin/env bash
# Memory of the windowed program's process tree over a long storm of keys:
# KEYS presses (each with its release) at RATE a second, then QUIET s
# without input, in three modes: the window showing Home while the keys go to
# another program ("showing"), the same with the keys typed into the window
# itself ("focused"), and the window hidden in the tray ("hidden"). Prints
# RSS, PSS and USS of each process after the first 1,000 keys, every STEP
# keys, and after the quiet time, with the change since the first 1,000 (the
# goal for the whole tree: within 5 MB). Figures only, no goals asserted.
#   bench/key_soak.sh     KEYS=200000 RATE=800 QUIET=60 STEP=50000 MODES="showing focused hidden" bench/key_soak.sh
# STAGES="before=/path/to/stage after=/path/to/stage" measures several
# builds, taking turns; by default the one built here.
source "$(dirname "$0")/session.sh"
bench_windowed_start
bench_python <<'PY'
import os, subprocess, time
import treestat as ts

bin_dir, bench_dir, labels = ts.bench_arguments()
keys = int(os.environ.get("KEYS", "200000"))
rate = float(os.environ.get("RATE", "800"))
quiet = float(os.environ.get("QUIET", "60"))
step = int(os.environ.get("STEP", "50000"))
modes = os.environ.get("MODES", "showing focused hidden").split()
FIRST = 1000

def soak(label, mode):
    app = f"{bench_dir}/stage-{label}/clackwave"
    run = ts.Run([app] + (["--minimized"] if mode == "hidden" else []))
    run.wait_line("🎵 Loading current soundpacks on startup")
    run.wait_line("Raw Input registered")
    time.sleep(5)
    if mode == "focused":
        subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Clackwave$", "windowfocus"], check=True)
    where = [] if mode == "focused" else ["--elsewhere"]
    def storm(count):
        subprocess.run([f"{bin_dir}/key_storm", *where, str(count), str(rate)], capture_output=True, check=True)
    points = [("start", 0, ts.memory(run.pid))]
    storm(FIRST)
    time.sleep(2)
    points.append((f"{FIRST:,} keys", FIRST, ts.memory(run.pid)))
    typed = FIRST
    while typed < keys:
        count = min(step - typed % step, keys - typed)
        storm(count)
        typed += count
        points.append((f"{typed:,} keys", typed, ts.memory(run.pid)))
    time.sleep(quiet)
    points.append((f"+{quiet:.0f} s quiet", typed, ts.memory(run.pid)))
    run.stop()
    return points

print(f"load average at the start: {ts.load()} ({os.cpu_count()} cores); {keys:,} keys at {rate:.0f}/s")
results = {}
for mode in modes:
    for i, label in enumerate(labels if len(results) % 2 == 0 else list(reversed(labels))):
        results[(label, mode)] = soak(label, mode)

def cell(m):
    return f"{m.rss:>9.1f} /{m.pss:>6.1f} /{m.uss:>6.1f}"

for (label, mode), points in sorted(results.items(), key=lambda item: (item[0][1], labels.index(item[0][0]))):
    print()
    print(f"{label}, window {mode}: MB RSS / PSS / USS")
    roles = []
    for _, _, processes in points:
        for name in ts.by_role(processes):
            if name not in roles:
                roles.append(name)
    print(f"{'':20}" + "".join(f"{name[:22]:>25}" for name in roles) + f"{'tree':>25}")
    for name, _, processes in points:
        parts = ts.by_role(processes)
        print(f"{name:20}" + "".join(cell(parts.get(role, ts.NO_MEMORY)) for role in roles) + cell(ts.totals(processes)))
    first, last = ts.by_role(points[1][2]), ts.by_role(points[-1][2])
    row = f"{'change since 1,000':20}"
    for role in roles:
        a, b = first.get(role, ts.NO_MEMORY), last.get(role, ts.NO_MEMORY)
        row += f"{b.rss - a.rss:>+9.1f} /{b.pss - a.pss:>+6.1f} /{b.uss - a.uss:>+6.1f}"
    a, b = ts.totals(points[1][2]), ts.totals(points[-1][2])
    row += f"{b.rss - a.rss:>+9.1f} /{b.pss - a.pss:>+6.1f} /{b.uss - a.uss:>+6.1f}   (goal: tree within 5 MB)"
    print(row)
print()
print(f"load average at the end: {ts.load()}")
PY
