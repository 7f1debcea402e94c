#!/usr/bin/env bash
# What the program costs at rest and while typing, in each of its modes, in
# one session: console mode (--headless), the window showing Home, and the
# window hidden in the tray (--minimized, a tray host present). For each:
# - CPU over SECONDS_IDLE s without input, then over TYPE_SECONDS s of
#   TYPE_RATE keys a second typed into another window (the way a user types
#   into an editor); every thread of every process of the tree, from the
#   scheduler's own count, and the sound server beside it;
# - RSS, PSS and USS (from /proc/PID/smaps_rollup) of the tree and of each
#   process, at the end of the typing (goals in console mode: tree <= 24 MB
#   RSS, input worker <= 8 MB RSS).
# The modes take turns ROUNDS times; medians are printed, with typing CPU
# over console mode's of the same build (goals: window showing <= 1.5 x,
# hidden <= 1.1 x). Beside them, as the floor under the window's figure, a
# bare WebKitGTK window set up like the program showing the same page
# (bench/bare_webview.cpp), still and then with a 4 x 4 pixel dot changed
# twice TYPE_RATE times a second (a key's press and release). No other
# key-sound program runs here.
#   bench/idle_cpu_rss.sh      SECONDS_IDLE=30 TYPE_SECONDS=20 TYPE_RATE=15 ROUNDS=3 bench/idle_cpu_rss.sh
# STAGES="before=/path/to/stage after=/path/to/stage" measures several
# builds, taking turns; by default the one built here.
source "$(dirname "$0")/session.sh"
bench_windowed_start
bench_python <<'PY'
import os, signal, statistics, subprocess, time
import treestat as ts

bin_dir, bench_dir, labels = ts.bench_arguments()
idle = float(os.environ.get("SECONDS_IDLE", "30"))
type_seconds = float(os.environ.get("TYPE_SECONDS", "20"))
rate = float(os.environ.get("TYPE_RATE", "15"))
rounds = int(os.environ.get("ROUNDS", "3"))
modes = os.environ.get("MODES", "console window hidden").split()
pulse = int(os.environ["BENCH_PULSE"])

def measure_bare():
    """The bare window: still, then changing a dot as often as the logo changes while typing."""
    out = {}
    ui = f"{bench_dir}/stage-{labels[0]}/ui"
    for key, changes in (("idle", []), ("typing", ["--changes", str(int(2 * rate))])):
        run = ts.Run([f"{bin_dir}/bare_webview", "--like-the-program", *changes, ui, f"{bench_dir}/snapshot.json"])
        run.wait_line("mounted")
        time.sleep(5)
        meter = ts.CpuMeter([run.pid], [pulse])
        wall, used = meter.measure(idle if key == "idle" else type_seconds)
        tree = set(ts.tree(run.pid))
        out[key] = ts.percent(wall, used, tree)
        out[key + "_sound"] = ts.percent(wall, used, {pulse})
        if key == "typing":
            processes = ts.memory(run.pid)
            out["memory"] = ts.totals(processes)
            out["processes"] = {name: (m, 100 * sum(ns for (pid, _), ns in used.items() if ts.role(pid) == name)
                                       / 1e9 / wall) for name, m in ts.by_role(processes).items()}
            out["threads"] = sorted(((ts.role(pid), ts.thread_name(pid, tid), 100 * ns / 1e9 / wall)
                                     for (pid, tid), ns in used.items() if pid in tree), key=lambda t: -t[2])[:6]
        run.stop()
    return out

def measure(label, mode):
    if mode == "bare":
        return measure_bare()
    app = f"{bench_dir}/stage-{label}/clackwave"
    argv = {"console": [app, "--headless"], "window": [app], "hidden": [app, "--minimized"]}[mode]
    run = ts.Run(argv)
    run.wait_line("Listening" if mode == "console" else "🎵 Loading current soundpacks on startup")
    run.wait_line("Raw Input registered")
    time.sleep(5)
    meter = ts.CpuMeter([run.pid], [pulse])
    wall, used = meter.measure(idle)
    tree = set(ts.tree(run.pid))
    out = {"idle": ts.percent(wall, used, tree), "idle_sound": ts.percent(wall, used, {pulse})}
    count = int(rate * type_seconds)
    storm = lambda: subprocess.run([f"{bin_dir}/key_storm", "--elsewhere", str(count), str(rate)], check=True,
                                   capture_output=True)
    wall, used = meter.measure(type_seconds, during=storm)
    processes = ts.memory(run.pid)
    tree = set(ts.tree(run.pid))
    out["typing"] = ts.percent(wall, used, tree)
    out["typing_sound"] = ts.percent(wall, used, {pulse})
    out["processes"] = {name: (m, 100 * sum(ns for (pid, _), ns in used.items() if ts.role(pid) == name) / 1e9 / wall)
                        for name, m in ts.by_role(processes).items()}
    out["threads"] = sorted(((ts.role(pid), ts.thread_name(pid, tid), 100 * ns / 1e9 / wall)
                             for (pid, tid), ns in used.items() if pid in tree), key=lambda t: -t[2])[:6]
    out["memory"] = ts.totals(processes)
    run.stop(signal.SIGINT if mode == "console" else signal.SIGTERM)
    return out

print(f"load average at the start: {ts.load()} ({os.cpu_count()} cores); idle {idle:.0f} s, "
      f"typing {type_seconds:.0f} s at {rate:.0f} keys/s, {rounds} rounds")
results = {}
BARE = "bare window, a dot"
turns = [(label, mode) for label in labels for mode in modes] + [(BARE, "bare")]
for r in range(rounds):
    order = turns[r % len(turns):] + turns[:r % len(turns)]
    for label, mode in order:
        results.setdefault((label, mode), []).append(measure(label, mode))
print(f"load average after the runs: {ts.load()}")

def med(label, mode, key):
    return statistics.median(s[key] for s in results[(label, mode)])

print()
print(f"{'% of one core (medians)':26}{'idle':>9}{'typing':>9}{'x console':>11}{'sound server idle / typing':>29}"
      f"{'tree MB RSS / PSS / USS':>28}")
for label, mode in turns:
    typing = med(label, mode, "typing")
    console = labels[0] if label == BARE else label
    ratio = typing / med(console, "console", "typing") if "console" in modes else float("nan")
    memory = ts.Memory(*(statistics.median(s["memory"][i] for s in results[(label, mode)]) for i in range(3)))
    goal = {"window": " (goal <= 1.5)", "hidden": " (goal <= 1.1)"}.get(mode, "")
    name = label if label == BARE else f"{label}, {mode}"
    print(f"{name:26}{med(label, mode, 'idle'):>8.2f}%{typing:>8.2f}%{ratio:>10.2f}x"
          f"{med(label, mode, 'idle_sound'):>15.2f}% / {med(label, mode, 'typing_sound'):.2f}%"
          f"{memory.rss:>12.1f} /{memory.pss:>6.1f} /{memory.uss:>6.1f}{goal}")
print(f"  ({BARE}: the bare window still, then with a dot changed {2 * rate:.0f} times a second, no keys)")
print("  runs, typing %: " + "; ".join(f"{l}, {m}: " + " ".join(f"{s['typing']:.1f}" for s in results[(l, m)])
                                      for l, m in turns))
print()
print("each process while typing, the last round: CPU % / MB RSS / PSS / USS")
for label, mode in turns:
    last = results[(label, mode)][-1]
    print(f"  {label}, {mode}:" if label != BARE else f"  {BARE}, changing:")
    for name, (m, cpu) in sorted(last["processes"].items(), key=lambda item: -item[1][1]):
        goal = " (goal <= 8 MB RSS)" if name == "input worker" else ""
        print(f"    {name:22}{cpu:>7.2f}%{m.rss:>9.1f} /{m.pss:>6.1f} /{m.uss:>6.1f}{goal}")
    print("    busiest threads: " + ", ".join(f"{p}/{t} {c:.2f}%" for p, t, c in last["threads"]))
print()
print(f"load average at the end: {ts.load()}")
PY
