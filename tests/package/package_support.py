"""What the tests of the installed Debian package share: private per-user
folders (the system's folders stay, so the desktop finds the package's
registrations), the installed program's processes, programs run with their
output kept, theme files, and the sound server's output recorded.

Run by scripts/test-package.sh, as root, with the package installed and a
private display, sound server and D-Bus session (scripts/session.sh).
"""
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from support.webdriver import poll  # noqa: E402

PROGRAM = "/usr/lib/clackwave/clackwave"
LAUNCHER = "/usr/bin/clackwave"
DESKTOP_ENTRY = "/usr/share/applications/clackwave.desktop"
WAIT = 30


def wait_until(predicate, timeout=WAIT, what="condition"):
    return poll(predicate, timeout, lambda: AssertionError(f"timed out waiting for {what}"))


def program_pids():
    """The installed program's main processes (not its input worker), also
    one whose file an upgrade has replaced."""
    pids = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            exe = os.readlink(entry / "exe")
            cmdline = (entry / "cmdline").read_bytes().split(b"\0")
            state = (entry / "stat").read_text().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if exe in (PROGRAM, PROGRAM + " (deleted)") and b"--input-worker" not in cmdline and state not in "ZX":
            pids.append(int(entry.name))
    return pids


def command_line(pid):
    return [a.decode() for a in Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[:-1]]


def end_programs():
    """Ends every running copy of the installed program and waits for it."""
    for pid in program_pids():
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    wait_until(lambda: not program_pids(), what="the end of the installed program")


def theme_file(path, name):
    """A theme file as the program writes one: theme.json first in a ZIP."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("theme.json", json.dumps({"format": 1, "name": name, "author": "Package Test",
                                                   "colors": {"built_in": "Dark"}}))
    return path


class Home:
    """Private per-user folders for one test."""

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="cw-package-"))
        for name in ("home", "config", "share", "cache", "runtime"):
            (self.root / name).mkdir()
        os.chmod(self.root / "runtime", 0o700)

    def environment(self, **extra):
        env = dict(os.environ)
        runtime = os.environ.get("XDG_RUNTIME_DIR")
        if runtime and "PULSE_SERVER" not in env and Path(runtime, "pulse", "native").exists():
            env["PULSE_SERVER"] = f"unix:{runtime}/pulse/native"
        env.pop("XDG_CURRENT_DESKTOP", None)
        env.update(HOME=str(self.root / "home"), XDG_CONFIG_HOME=str(self.root / "config"),
                   XDG_DATA_HOME=str(self.root / "share"), XDG_CACHE_HOME=str(self.root / "cache"),
                   XDG_RUNTIME_DIR=str(self.root / "runtime"), NO_AT_BRIDGE="1")
        env.update(extra)
        return env

    @property
    def data_dir(self):
        """Where an installed copy keeps its data: per user."""
        return self.root / "share" / "Clackwave" / "data"

    @property
    def config_file(self):
        return self.data_dir / "config.json"

    def config(self):
        try:
            return json.loads(self.config_file.read_text())
        except (OSError, ValueError):
            return {}  # between the write and the rename

    def change_config(self, **values):
        config = json.loads(self.config_file.read_text())
        config.update(values)
        self.config_file.write_text(json.dumps(config, indent=2))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Run:
    """A program started in the background, its output (both streams) kept in a file."""

    def __init__(self, argv, env, log, cwd=None):
        self.log = Path(log)
        with open(self.log, "wb") as out:
            self.process = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=subprocess.STDOUT)

    def output(self):
        return self.log.read_text(errors="replace")

    def wait_for(self, text, timeout=WAIT):
        try:
            wait_until(lambda: text in self.output(), timeout, what=repr(text))
        except AssertionError:
            raise AssertionError(f"no {text!r} in the output:\n" + "\n".join(self.output().splitlines()[-30:]))

    def wait(self, timeout=WAIT):
        return self.process.wait(timeout=timeout)

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.returncode


class SinkRecorder:
    """The null sink's monitor recorded to a file (48 kHz stereo float), with a
    low-latency stream kept open so the sink plays from the start."""

    RATE = 48000
    THRESHOLD = 0.01  # -40 dBFS

    def __init__(self, folder):
        self.file = Path(folder) / "sink.raw"
        self.keepalive = subprocess.Popen(["pacat", "--latency-msec=5", "-d", "test_out", "/dev/zero"])
        with open(self.file, "wb") as out:
            self.parec = subprocess.Popen(["parec", "-d", "test_out.monitor", "--format=float32le",
                                           "--rate=48000", "--channels=2"], stdout=out)
        wait_until(lambda: self.frames() > 0, what="the sink's first frames")
        # The null sink is silent for about 2 s after the first stream connects.
        time.sleep(2.5)

    def frames(self):
        return self.file.stat().st_size // 8

    def loud_since(self, frame):
        """Whether any sample from `frame` on is loud."""
        with open(self.file, "rb") as data:
            data.seek(frame * 8)
            chunk = data.read()
        samples = struct.unpack(f"<{len(chunk) // 4}f", chunk[:len(chunk) // 4 * 4])
        return any(abs(s) > self.THRESHOLD for s in samples)

    def stop(self):
        for process in (self.parec, self.keepalive):
            process.terminate()
            process.wait(timeout=WAIT)
