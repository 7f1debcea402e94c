#!/usr/bin/env bash
# What the windowed program holds while hidden in the tray, and what letting
# its web view go while hidden would save and cost:
# - the program started hidden (--minimized, a tray host present), QUIET s
#   after its page is up: RSS, PSS and USS of each process of the tree, and
#   each process's PSS by kind of mapping (/proc/PID/smaps);
# - a bare WebKitGTK window set up like the program (bench/bare_webview.cpp)
#   shown on Home, then hidden, then with its web view released while hidden
#   (its web process ends), QUIET s after each step; then shown again with a
#   new view: the time from the show to the window's first frame with page
#   content and to Home painted, watched on the X display from outside,
#   beside the same times from the bare window's launch.
# The bare window takes RUNS turns. Figures only, no goals asserted.
#   bench/hidden_memory.sh      RUNS=3 QUIET=20 bench/hidden_memory.sh
# STAGES="before=/path/to/stage after=/path/to/stage" measures several builds.
source "$(dirname "$0")/session.sh"
bench_windowed_start
bench_python <<'PY'
import os, signal, statistics, time
import treestat as ts

bin_dir, bench_dir, labels = ts.bench_arguments()
runs = int(os.environ.get("RUNS", "3"))
quiet = float(os.environ.get("QUIET", "20"))
ui = f"{bench_dir}/stage-{labels[0]}/ui"

def show_memory(title, processes):
    print(f"  {title}: MB RSS / PSS / USS")
    for name, m in sorted(ts.by_role(processes).items(), key=lambda item: -item[1].pss):
        print(f"    {name:22}{m.rss:>9.1f} /{m.pss:>7.1f} /{m.uss:>7.1f}")
    m = ts.totals(processes)
    print(f"    {'tree':22}{m.rss:>9.1f} /{m.pss:>7.1f} /{m.uss:>7.1f}")

print(f"load average at the start: {ts.load()} ({os.cpu_count()} cores)")
hidden = {}
for label in labels:
    run = ts.Run([f"{bench_dir}/stage-{label}/clackwave", "--minimized"])
    run.wait_line("🎵 Loading current soundpacks on startup")
    time.sleep(quiet)
    processes = ts.memory(run.pid)
    hidden[label] = ts.totals(processes)
    print()
    print(f"{label}, hidden in the tray, {quiet:.0f} s after the page came up")
    show_memory("each process", processes)
    kinds = {}
    for pid, (name, _) in processes.items():
        if name in ("clackwave", "web process"):
            kinds[name] = ts.pss_by_mapping(pid)
    print("  PSS by mapping, MB:" + "".join(f"{name:>16}" for name in kinds))
    every = sorted({k for v in kinds.values() for k in v}, key=lambda k: -sum(v.get(k, 0) for v in kinds.values()))
    for kind in every:
        values = [v.get(kind, 0) / 1024 for v in kinds.values()]
        if max(values) >= 0.5:
            print(f"    {kind:28}" + "".join(f"{value:>10.1f}" for value in values))
    run.stop()

steps = {"shown": [], "hidden": [], "released": []}
launch, again = [], []
for i in range(runs):
    watcher = ts.Run([f"{bin_dir}/x_frames", "--settle", "3", "Bare"])
    watcher.wait_line("ready")
    run = ts.Run([f"{bin_dir}/bare_webview", "--like-the-program", ui, f"{bench_dir}/snapshot.json"])
    run.wait_line("mounted")
    watcher.wait_line("settled", timeout=60)
    def seen(what, since, after_line=0):
        for _, line in watcher.lines[after_line:]:
            if line.startswith(what + " "):
                return 1000 * (float(line.split()[1]) - since)
        return float("nan")
    launch.append((seen("content", run.start), seen("settled", run.start)))
    time.sleep(2)
    steps["shown"].append(ts.totals(ts.memory(run.pid)))
    run.process.send_signal(signal.SIGHUP)
    run.wait_line("hidden")
    time.sleep(quiet)
    steps["hidden"].append(ts.totals(ts.memory(run.pid)))
    run.process.send_signal(signal.SIGWINCH)
    run.wait_line("released")
    time.sleep(quiet)
    steps["released"].append(ts.totals(ts.memory(run.pid)))
    released_tree = ", ".join(sorted(ts.by_role(ts.memory(run.pid))))
    with watcher.cond:
        mark = len(watcher.lines)
    shown_at = time.monotonic()
    run.process.send_signal(signal.SIGUSR2)
    deadline = time.monotonic() + 60
    while not any(l.startswith("settled") for _, l in watcher.lines[mark:]) and time.monotonic() < deadline:
        time.sleep(0.05)
    again.append((seen("content", shown_at, mark), seen("settled", shown_at, mark)))
    run.stop()
    watcher.stop()

print()
print(f"bare window set up like the program, {runs} runs, medians: MB RSS / PSS / USS of the tree")
for name, values in steps.items():
    m = ts.Memory(*(statistics.median(v[i] for v in values) for i in range(3)))
    print(f"  {name:10}{m.rss:>9.1f} /{m.pss:>7.1f} /{m.uss:>7.1f}")
    steps[name] = m
print(f"  tree once released: {released_tree}")
saved = ts.Memory(*(a - b for a, b in zip(steps["hidden"], steps["released"])))
print(f"  releasing the view while hidden saves {saved.rss:.1f} / {saved.pss:.1f} / {saved.uss:.1f} MB")
for label in labels:
    m = hidden[label]
    print(f"  {label} hidden: {m.rss:.1f} / {m.pss:.1f} / {m.uss:.1f} MB; the same saving is "
          f"{100 * saved.rss / m.rss:.0f} / {100 * saved.pss / m.pss:.0f} / {100 * saved.uss / m.uss:.0f} % of it "
          f"(to build: more than 50 % of the PSS)")
content = statistics.median(a[0] for a in launch), statistics.median(a[0] for a in again)
settled = statistics.median(a[1] for a in launch), statistics.median(a[1] for a in again)
print(f"  first page frame: {content[0]:.0f} ms from the launch, {content[1]:.0f} ms from showing a released window "
      f"(runs: {', '.join(f'{a[0]:.0f}' for a in again)})")
print(f"  Home painted:     {settled[0]:.0f} ms from the launch, {settled[1]:.0f} ms from showing a released window "
      f"(runs: {', '.join(f'{a[1]:.0f}' for a in again)}); the page's own state (route, tab, scroll, theme) "
      f"would still have to be put back")
print()
print(f"load average at the end: {ts.load()}")
PY
