#!/usr/bin/env bash
# The windowed program beside two bare WebKitGTK windows showing the same
# built page (bench/bare_webview.cpp): one set up like the program (painted
# on the CPU, the same features left out, the same cache model and visual:
# the window module's own setup code) and one with WebKit's defaults (which
# keep the GL compositor). The three take turns, RUNS launches each:
# - launch to the first render of Home as the page reports it (ui.mounted),
#   and as the X display shows it, watched from outside (bench/x_frames.cpp):
#   the window mapped, its first frame with page content, the first frame
#   that looks like Home once settled;
# - the process tree's memory idle on Home (RSS, PSS, USS; every process).
# Then, for the program alone: engine handled the key -> the logo's state
# written to the page (trace stage ui_write), KEYS keys typed into another
# window at 15 a second, with the area the X server repainted for them; and
# idle CPU hidden in the tray, every thread of the tree.
# Figures only, no goals asserted.
#   bench/window.sh      RUNS=5 KEYS=50 SECONDS_IDLE=30 bench/window.sh
# STAGES="before=/path/to/stage after=/path/to/stage" measures several
# builds of the program, taking turns with each other and the bare windows.
source "$(dirname "$0")/session.sh"
bench_windowed_start
bench_python <<'PY'
import os, statistics, subprocess, time
import treestat as ts

bin_dir, bench_dir, labels = ts.bench_arguments()
runs = int(os.environ.get("RUNS", "5"))
keys = int(os.environ.get("KEYS", "50"))
idle = float(os.environ.get("SECONDS_IDLE", "30"))
ui = f"{bench_dir}/stage-{labels[0]}/ui"
snapshot = f"{bench_dir}/snapshot.json"

MOUNTED = "🎵 Loading current soundpacks on startup"
programs = {label: ([f"{bench_dir}/stage-{label}/clackwave"], "Clackwave", MOUNTED) for label in labels}
programs["bare, set up like the program"] = ([f"{bin_dir}/bare_webview", "--like-the-program", ui, snapshot], "Bare", "mounted")
programs["bare, WebKit's defaults"] = ([f"{bin_dir}/bare_webview", ui, snapshot], "Bare", "mounted")

def launch_once(argv, window, mounted_line):
    watcher = ts.Run([f"{bin_dir}/x_frames", "--settle", "3", window])
    watcher.wait_line("ready")
    run = ts.Run(argv)
    mounted = run.wait_line(mounted_line)
    watcher.wait_line("settled", timeout=60)
    time.sleep(2)  # let the tree settle on Home
    processes = ts.memory(run.pid)
    run.stop()
    watcher.stop()
    seen = {}
    for _, line in watcher.lines:
        what, _, at = line.partition(" ")
        seen.setdefault(what, float(at) - run.start if at else None)
    return {"mounted": 1000 * mounted, "map": 1000 * seen["map"], "content": 1000 * seen["content"],
            "settled": 1000 * seen["settled"], "memory": ts.totals(processes),
            "roles": sorted(ts.by_role(processes))}

print(f"load average at the start: {ts.load()} ({os.cpu_count()} cores)")
samples = {name: [] for name in programs}
for i in range(runs):
    order = list(programs)
    order = order[i % len(order):] + order[:i % len(order)]
    for name in order:
        samples[name].append(launch_once(*programs[name]))
print(f"load average after the launches: {ts.load()}")

def median(name, key):
    return statistics.median(s[key] for s in samples[name])

def spread(name, key):
    values = sorted(s[key] for s in samples[name])
    return f"{values[0]:.0f}-{values[-1]:.0f}"

like = "bare, set up like the program"
names = list(programs)
print()
print(f"medians of {runs} launches (runs' range)".ljust(34) + "".join(f"{n[:30]:>32}" for n in names))
for key, title in [("mounted", "launch -> ui.mounted (page)"), ("map", "launch -> window mapped (X)"),
                   ("content", "launch -> first page frame (X)"), ("settled", "launch -> Home painted (X)")]:
    print(title.ljust(34) + "".join(f"{median(n, key):>10.0f} ms ({spread(n, key):>13})".rjust(32) for n in names))
for index, title in [(0, "tree RSS idle on Home"), (1, "tree PSS"), (2, "tree USS (own pages)")]:
    cells = []
    for n in names:
        value = statistics.median(s["memory"][index] for s in samples[n])
        base = statistics.median(s["memory"][index] for s in samples[like])
        cells.append(f"{value:>8.1f} MB ({100 * (value / base - 1):+6.1f} %)".rjust(32))
    print(title.ljust(34) + "".join(cells))
print("  (per cent: against the bare window set up like the program)")
for n in names:
    print(f"  {n} tree: {', '.join(samples[n][-1]['roles'])}")

for label in labels:
    app = programs[label][0][0]
    # Engine handled the key -> the logo's state written, typed into another window.
    damage = ts.Run([f"{bin_dir}/x_frames", "--damage", "Clackwave"])
    damage.wait_line("ready")
    run = ts.Run([app], dict(os.environ, CLACKWAVE_TRACE="1"))
    run.wait_line(MOUNTED)
    run.wait_line("Raw Input registered")
    time.sleep(3)
    with damage.cond:
        before = len(damage.lines)
    t0 = time.monotonic()
    subprocess.run([f"{bin_dir}/key_storm", "--elsewhere", str(keys), "15"], check=True, capture_output=True)
    time.sleep(1)
    t1 = time.monotonic()
    run.stop()
    damage.stop()
    repaints = [line.split() for _, line in damage.lines[before:] if line.startswith("damage")]
    repaints = [int(area) for _, at, area in repaints if t0 <= float(at) <= t1]
    hops = []
    for _, line in run.lines:
        if "🔬 TRACE key=" in line and "->ui_write=" in line:
            ui_event = float(line.split("->ui_event=")[1].split("ms")[0])
            ui_write = float(line.split("->ui_write=")[1].split("ms")[0])
            hops.append(ui_event + ui_write)
    print()
    print(f"{label}: {keys} keys typed into another window at 15 a second (load {ts.load()})")
    if hops:
        hops.sort()
        print(f"  engine handled -> ui_write   median {statistics.median(hops):.2f} ms, "
              f"p95 {hops[int(0.95 * (len(hops) - 1))]:.2f} ms over {len(hops)} key events (goal: median <= 10 ms)")
    else:
        print("  engine handled -> ui_write   no trace lines")
    print(f"  repainted: {len(repaints)} repaints, {sum(repaints) / 1000:.0f} k pixels in all, "
          f"{sum(repaints) / max(1, 2 * keys) / 1000:.1f} k pixels a key event (window 470 x 820 = 385 k)")

    # Idle CPU while hidden in the tray.
    run = ts.Run([app, "--minimized"])
    run.wait_line(MOUNTED)
    time.sleep(5)
    wall, used = ts.CpuMeter([run.pid], step=1.0).measure(idle)
    print(f"  idle CPU hidden in the tray  {ts.percent(wall, used):.3f} % of one core over {wall:.0f} s (whole tree)")
    busiest = sorted(used.items(), key=lambda item: -item[1])[:5]
    print("    busiest threads: " + ", ".join(f"{ts.role(pid)}/{ts.thread_name(pid, tid)} {100 * ns / 1e9 / wall:.3f} %"
                                          for (pid, tid), ns in busiest))
    run.stop()
print()
print(f"load average at the end: {ts.load()}")
PY
