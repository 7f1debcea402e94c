"""What the benchmarks read of a running process tree, from /proc: every
process and thread under a root, resident memory (RSS, PSS from
smaps_rollup, PSS by mapping from smaps), CPU time from the scheduler's own
count (schedstat: nanoseconds, where clock ticks round a few milliseconds to
0 or 10), and a program whose output lines are read as they come.

Imported by the bench/ scripts (PYTHONPATH=bench); prints nothing itself."""
import collections
import os
import signal
import subprocess
import sys
import threading
import time


def tree(root):
    """The process `root` and all its descendants."""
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


def comm(pid):
    try:
        return open(f"/proc/{pid}/comm").read().strip()
    except OSError:
        return "(ended)"


def role(pid):
    """A short name for a process of the trees measured here."""
    try:
        argv = open(f"/proc/{pid}/cmdline", "rb").read().split(b"\0")
    except OSError:
        return "(ended)"
    name = os.path.basename(argv[0].decode(errors="replace")) if argv and argv[0] else comm(pid)
    if b"--input-worker" in argv:
        return "input worker"
    if name in ("WebKitWebProcess", "WebKitNetworkProcess"):
        return name.replace("WebKit", "").replace("Process", " process").lower()
    return name


class Memory(collections.namedtuple("Memory", "rss pss uss")):
    """Resident memory in MB: all pages (RSS), pages shared with other
    processes counted by share (PSS), and the process's own pages (USS,
    which no other process on the machine moves)."""

    def __add__(self, other):
        return Memory(*(a + b for a, b in zip(self, other)))


NO_MEMORY = Memory(0.0, 0.0, 0.0)


def rollup(pid):
    """Memory of one process from smaps_rollup; zeros once it has ended."""
    fields = {}
    try:
        for line in open(f"/proc/{pid}/smaps_rollup"):
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":"):
                fields[parts[0][:-1]] = int(parts[1])
    except OSError:
        pass
    private = fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)
    return Memory(fields.get("Rss", 0) / 1024, fields.get("Pss", 0) / 1024, private / 1024)


def memory(root):
    """{pid: (role, Memory)} of every process of the tree."""
    return {pid: (role(pid), rollup(pid)) for pid in tree(root)}


def totals(processes):
    """The Memory of a whole memory() result."""
    return sum((m for _, m in processes.values()), NO_MEMORY)


def by_role(processes):
    """{role: Memory} of a memory() result, processes of one role added."""
    out = {}
    for name, m in processes.values():
        out[name] = out.get(name, NO_MEMORY) + m
    return out


def mapping_kind(path):
    """What a mapping of smaps holds, by its name."""
    if not path:
        return "anonymous"
    if path == "[heap]":
        return "heap"
    if path.startswith("[stack"):
        return "stacks"
    if path.startswith("["):
        return "other"
    if path.startswith("/memfd:") or path.startswith("/dev/shm") or "(deleted)" in path:
        return "shared memory"
    base = os.path.basename(path)
    if ".so" in base:
        for lib in ("libwebkit2gtk", "libjavascriptcoregtk", "libgtk-3", "libgdk-3", "libicu", "libLLVM",
                    "libgallium", "libclackwave-", "libSDL2", "libpulse", "libglib", "libgio", "libgobject",
                    "libharfbuzz", "libcairo", "libpango", "libfontconfig", "libfreetype", "libgstreamer",
                    "libsoup", "libstdc++", "libc.so"):
            if base.startswith(lib):
                return lib.rstrip("-.") + " (library)"
        return "other libraries"
    if path.endswith((".ttf", ".otf", ".ttc")):
        return "fonts"
    if "/fontconfig/" in path or path.endswith(".cache-8"):
        return "font caches"
    if path.endswith("/locale-archive"):
        return "locale"
    return "other files"


def pss_by_mapping(pid):
    """{kind: PSS kB} of one process, from /proc/PID/smaps."""
    out = {}
    current = None
    try:
        for line in open(f"/proc/{pid}/smaps"):
            first = line.split(None, 1)[0]
            if "-" in first and not first.endswith(":"):
                parts = line.split(None, 5)
                current = mapping_kind(parts[5].strip() if len(parts) > 5 else "")
            elif first == "Pss:" and current is not None:
                out[current] = out.get(current, 0) + int(line.split()[1])
    except OSError:
        pass
    return out


def thread_times(pids):
    """{tid: nanoseconds on a CPU} of every thread of the processes."""
    times = {}
    for pid in pids:
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in threads:
            try:
                times[(pid, int(tid))] = int(open(f"/proc/{pid}/task/{tid}/schedstat").read().split()[0])
            except OSError:
                pass
    return times


class CpuMeter:
    """CPU time of process trees (and single processes beside them) over a
    stretch, read every `step` s: a thread that ends takes with it only
    what it ran since the last reading, and a process that starts inside
    the stretch counts from its start."""

    def __init__(self, roots=(), singles=(), step=0.5):
        self.roots, self.singles, self.step = list(roots), list(singles), step

    def pids(self):
        out = list(self.singles)
        for root in self.roots:
            out.extend(tree(root))
        return out

    def measure(self, seconds, during=None):
        """Runs `during()` (if given) on a thread and measures for
        `seconds`; returns (wall s, {(pid, tid): ns})."""
        start = thread_times(self.pids())
        last = dict(start)
        worker = threading.Thread(target=during, daemon=True) if during else None
        t0 = time.monotonic()
        if worker:
            worker.start()
        end = t0 + seconds
        while time.monotonic() < end:
            time.sleep(min(self.step, max(0.0, end - time.monotonic())))
            last.update(thread_times(self.pids()))
        wall = time.monotonic() - t0
        if worker:
            worker.join()
        return wall, {key: value - start.get(key, 0) for key, value in last.items()}


def percent(wall, used, pids=None):
    """% of one core of the threads in `used` (only of `pids` when given)."""
    total = sum(ns for (pid, _), ns in used.items() if pids is None or pid in pids)
    return 100 * total / 1e9 / wall


def thread_name(pid, tid):
    try:
        return open(f"/proc/{pid}/task/{tid}/comm").read().strip()
    except OSError:
        return "(ended)"


class Run:
    """A program whose output lines (stdout and stderr) are read as they come."""

    def __init__(self, argv, env=None):
        self.start = time.monotonic()
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        self.pid = self.process.pid
        self.lines, self.cond = [], threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self.cond:
                self.lines.append((time.monotonic(), line))
                self.cond.notify_all()

    def wait_line(self, text, timeout=90):
        """Seconds from the start to the first line with `text`."""
        with self.cond:
            ok = self.cond.wait_for(lambda: any(text in l for _, l in self.lines), timeout)
            if not ok:
                raise SystemExit(f"no line with {text!r}:\n" + "".join(l for _, l in self.lines[-30:]))
            return next(t for t, l in self.lines if text in l) - self.start

    def has(self, text):
        with self.cond:
            return any(text in l for _, l in self.lines)

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def bench_arguments():
    """(BIN, BENCH_DIR, labels of the builds) as bench_python passes them."""
    return sys.argv[1], sys.argv[2], sys.argv[3:]


def load():
    return " ".join(f"{x:.1f}" for x in os.getloadavg())
