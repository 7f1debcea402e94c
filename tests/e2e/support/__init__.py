"""What the end-to-end tests share: the program's layout in a copy of the
stage, a private session bus, the window test base class, the waits and
the small files the tests hand the program."""
import hashlib
import io
import json
import math
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import unittest
import wave
import zipfile
import zlib
from pathlib import Path

from .local_http import LocalHttp
from .webdriver import Driver, poll


STAGE = Path(os.environ.get("CW_STAGE_DIR", "build-test/stage"))
WATCHER = os.environ.get("CW_SNI_WATCHER", "")
ARTIFACTS = Path(os.environ.get("CW_ARTIFACTS", "build-test/e2e-artifacts"))
WAIT = 30


def wait_until(predicate, timeout=WAIT, what="condition"):
    return poll(predicate, timeout, lambda: AssertionError(f"timed out waiting for {what}"))


def process_running(pid):
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return False
    return fields[0] not in ("Z", "X")


class PrivateBus:
    """A dbus-daemon of the test's own, optionally with a tray host on it."""

    def __init__(self, with_watcher):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.watcher = None
        self.items = []
        if with_watcher:
            env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
            self.watcher = subprocess.Popen([WATCHER], stdout=subprocess.PIPE, text=True, env=env)
            assert self.watcher.stdout.readline().strip() == "ready"

    def next_item(self):
        return self.watcher.stdout.readline().strip()

    def close(self):
        for process in (self.watcher, self.daemon):
            if process:
                process.terminate()
                process.wait(timeout=10)


class Layout:
    """A copy of the stage without its data, with private per-user folders."""

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="cw-e2e-"))
        self.app = self.root / "app"
        shutil.copytree(STAGE, self.app, symlinks=True, ignore=shutil.ignore_patterns("data"))
        for name in ("home", "config", "share", "cache", "runtime"):
            (self.root / name).mkdir()
        os.chmod(self.root / "runtime", 0o700)
        self.opened = self.root / "opened.txt"

    @property
    def executable(self):
        return str(self.app / "clackwave")

    @property
    def config_file(self):
        return self.app / "data" / "config.json"

    def environment(self, bus):
        env = dict(os.environ)
        runtime = os.environ.get("XDG_RUNTIME_DIR")
        if runtime and "PULSE_SERVER" not in env and Path(runtime, "pulse", "native").exists():
            env["PULSE_SERVER"] = f"unix:{runtime}/pulse/native"
        env.update(HOME=str(self.root / "home"), XDG_CONFIG_HOME=str(self.root / "config"),
                   XDG_DATA_HOME=str(self.root / "share"), XDG_CACHE_HOME=str(self.root / "cache"),
                   XDG_RUNTIME_DIR=str(self.root / "runtime"), DBUS_SESSION_BUS_ADDRESS=bus.address,
                   NO_AT_BRIDGE="1", CLACKWAVE_TEST_OPENED=str(self.opened))
        return env

    def pid(self):
        """The running program's process id (the one started from this copy)."""
        for entry in Path("/proc").iterdir():
            if entry.name.isdigit():
                try:
                    cmdline = (entry / "cmdline").read_bytes().split(b"\0")
                except OSError:
                    continue
                if cmdline and cmdline[0] == self.executable.encode() and b"--input-worker" not in cmdline:
                    return int(entry.name)
        return None

    def output(self):
        return (self.root / "driver.log").read_text(errors="replace")

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class WindowTest(unittest.TestCase):
    """Starts the program under WebDriver for each test."""

    tray = False
    # Extra environment of the program.
    environment = {}

    def setUp(self):
        self.layout = Layout()
        self.prepare(self.layout)
        self.bus = PrivateBus(self.tray)
        self.driver = Driver(self.layout.root / "driver.log",
                             env=dict(self.layout.environment(self.bus), **self.environment))
        self.driver.start(self.layout.executable, ["--automation"])
        self.wait_for_page()

    def tearDown(self):
        self.driver.quit()
        pid = self.layout.pid()
        if pid:
            os.kill(pid, signal.SIGTERM)
        self.bus.close()
        self.layout.remove()

    def prepare(self, layout):
        """What a test needs in its copy before the program starts."""

    def wait_for_page(self):
        # The page has mounted once its title bar shows the version.
        self.driver.wait_for("return document.body && document.body.innerText.includes('v3.5.11');")

    def call(self, method, params=None, raw=None):
        """Calls the bridge the way the page does; returns the reply."""
        message = raw if raw is not None else {"id": 990001, "method": method, "params": params or {}}
        return self.driver.execute_async(
            "const done = arguments[arguments.length - 1];"
            "window.webkit.messageHandlers.bridge.postMessage(arguments[0])"
            ".then(r => done(typeof r === 'string' ? JSON.parse(r) : r), e => done({thrown: String(e)}));",
            message)

    def log_has(self, text):
        return text in self.layout.output()

    def dialog_text(self):
        return self.driver.execute("const box = document.querySelector('.modal-open .modal-box');"
                                   "return box ? box.innerText : null;")

    def shot(self, name):
        self.driver.execute_async("const done = arguments[arguments.length - 1];"
                                  "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
        self.driver.screenshot(ARTIFACTS / name)

    def wait_for_dialog(self, *texts, shot=None):
        try:
            text = wait_until(lambda: (t := self.dialog_text()) and all(x in t for x in texts) and t,
                              what=f"a dialog showing {texts}")
        except AssertionError:
            self.driver.screenshot(ARTIFACTS / "library-unexpected.png")
            raise AssertionError(f"the dialog shows {self.dialog_text()!r}; log:\n"
                                 + "\n".join(self.layout.output().splitlines()[-40:]))
        if shot:
            self.shot(shot)
        return text

    def config(self):
        try:
            return json.loads(self.layout.config_file.read_text())
        except (OSError, ValueError):
            return {}  # between the write and the rename

    def open_tab(self, label):
        self.driver.execute(
            "for (const b of document.querySelectorAll('.dock button'))"
            "  if (b.textContent.trim() === arguments[0]) { b.click(); return; }", label)


def png(width, height, rgb):
    """A small truecolour PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


DIALOG = "document.getElementById('soundpack_import_modal')"


def wav_bytes(seconds=0.3, rate=44100):
    """A short 16-bit mono tone."""
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = int(seconds * rate)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / rate)))
                               for i in range(frames)))
    return out.getvalue()


def pack_config(pack_id, name, **extra):
    config = {"name": name, "author": "Tests", "config_version": "2", "audio_file": "sound.wav",
              "definition_method": "single", "definitions": {"KeyA": {"timing": [[0, 100], [120, 250]]}}}
    if pack_id:
        config["id"] = pack_id
    config.update(extra)
    return config


def pack_zip(path, config, extra_entries=()):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("config.json", json.dumps(config))
        archive.writestr("sound.wav", wav_bytes())
        for name, data in extra_entries:
            archive.writestr(name, data)
    return path


class ImportTest(WindowTest):
    """Starts the program with the dialog answers the test gives."""

    answers = ()

    def setUp(self):
        self.layout = Layout()
        self.files = self.make_files(self.layout.root / "files")
        answers = self.layout.root / "answers.txt"
        answers.write_text("".join(str(self.files.get(a, a)) + "\n" for a in self.answers))
        self.bus = PrivateBus(False)
        env = dict(self.layout.environment(self.bus), CLACKWAVE_TEST_DIALOG_ANSWERS=str(answers))
        self.driver = Driver(self.layout.root / "driver.log", env=env)
        self.driver.start(self.layout.executable, ["--automation"])
        self.wait_for_page()

    def shoot(self, name):
        # Spinners turn for as long as they are shown, and an open dialog's
        # scroll lock follows the scrolling, not the clock: wait for the rest.
        wait_until(lambda: self.driver.execute(
            "return document.getAnimations().every(a => a.playState !== 'running'"
            " || a.effect.getTiming().iterations === Infinity || a.timeline !== document.timeline);"),
            what="the end of the animations")
        self.driver.execute_async("const done = arguments[arguments.length - 1];"
                                  "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        self.driver.screenshot(str(ARTIFACTS / f"{name}.png"))

    def click_button(self, text, inside="document"):
        self.driver.execute(f"const b = [...{inside}.querySelectorAll('button')]"
                            ".find(b => b.textContent.trim() === arguments[0] && !b.disabled);"
                            "if (!b) throw new Error('no button ' + arguments[0]); b.click();", text)


BUILT_IN = STAGE / "soundpacks" / "keyboard" / "cherrymx-black-abs"


def pack_archive(pack_id, name):
    """A keyboard pack of the built-in sounds under a library id, version 3."""
    config = json.loads((BUILT_IN / "config.json").read_text())
    config.update(id=pack_id, name=name, author="Library Tester", version="3")
    config["tags"] = ["library"]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("config.json", json.dumps(config))
        for file in ("sound.wav", "icon.png"):
            archive.write(BUILT_IN / file, file)
    return out.getvalue()


def pack_record(pack_id, name, archive, checksum=None):
    return {"pack": {"id": pack_id, "name": name, "author": "Library Tester", "category": "keyboard", "revision": 3,
                     "checksum": checksum or hashlib.sha256(archive).hexdigest().upper() + "\n",
                     "zipSize": len(archive), "downloads": 12}}


class Library(LocalHttp):
    """A pack and theme library on 127.0.0.1: records and files by path."""

    def __init__(self):
        super().__init__(gate_timeout=2 * WAIT)

    def offer_pack(self, pack_id, record, archive):
        self.answers[f"/api/sound-packs/{pack_id}"] = record
        self.answers[f"/api/sound-packs/{pack_id}/download"] = archive


LAYOUT_COLOURS = """
const root = document.querySelector('[data-theme]');
if (!root) return null;
const style = getComputedStyle(root);
return {theme: root.getAttribute('data-theme'), base: style.getPropertyValue('--color-base-100').trim(),
        background: style.backgroundColor};
"""


def lightness(css_colour):
    """0..1 from a computed "rgb(...)", "lab(...)" or "oklch(...)" colour."""
    inside = css_colour[css_colour.index("(") + 1:css_colour.rindex(")")].replace(",", " ").replace("/", " ").split()
    if css_colour.startswith(("oklch", "lab", "lch", "oklab")):
        first = inside[0]
        if first.endswith("%"):
            return float(first[:-1]) / 100
        # lab() and lch() give L in 0..100, oklab() and oklch() in 0..1.
        return float(first) / (1 if css_colour.startswith("ok") else 100)
    return sum(float(v) for v in inside[:3]) / (3 * 255)


REPO = "/quillbright/clackwave"
INSTALLER = "Clackwave-3.6.0-x86_64.AppImage"
CHECK = "Check for Updates"


def release(tag, assets):
    return {"tag_name": tag, "name": f"Clackwave {tag}", "body": "Notes", "published_at": "2026-12-01T10:00:00Z",
            "prerelease": False, "assets": assets}


class ReleaseHost(LocalHttp):
    """Releases, a checksum list and an installer, by path; `failing` answers
    every request with a server error."""

    def __init__(self):
        super().__init__(gate_timeout=2 * WAIT)
        self.failing = False

    def answer(self, path):
        return None if self.failing else super().answer(path)

    def missing_status(self):
        return 500 if self.failing else 404

    def latest(self, tag, assets=()):
        self.answers[f"/repos{REPO}/releases"] = [release(tag, list(assets))]

    def offer_installer(self, content):
        url = f"{self.base}{REPO}/releases/download/v3.6.0/{INSTALLER}"
        self.answers[f"{REPO}/releases/download/v3.6.0/{INSTALLER}"] = content
        self.answers[f"{REPO}/releases/download/v3.6.0/SHA256SUMS.txt"] = (
            f"{hashlib.sha256(content).hexdigest()}  {INSTALLER}\n".encode())
        self.latest("v3.6.0", [{"name": INSTALLER, "browser_download_url": url,
                                "content_type": "application/octet-stream", "size": len(content)}])
        return url

    def asked_for(self, name):
        return [p for p in self.requests if p.endswith("/" + name)]


class UpdatesTest(WindowTest):
    # Set before the launch: the host's answer to the start-up check.
    failing_at_start = True

    def setUp(self):
        self.host = ReleaseHost()
        self.host.failing = self.failing_at_start
        self.layout = Layout()
        self.bus = PrivateBus(False)
        self.env = self.layout.environment(self.bus)
        self.env["CLACKWAVE_TEST_RELEASES_API_BASE"] = self.host.base
        self.env["CLACKWAVE_TEST_RELEASES_SITE_BASE"] = self.host.base
        self.prepare()
        self.driver = Driver(self.layout.root / "driver.log", env=self.env)
        self.driver.start(self.layout.executable, ["--automation"])
        self.wait_for_page()
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def prepare(self):
        pass

    def tearDown(self):
        super().tearDown()
        self.host.close()

    def config(self):
        try:
            return json.loads(self.layout.config_file.read_text())
        except (OSError, ValueError):
            return {}  # between the write and the rename

    def open_updates(self):
        self.driver.execute("for (const b of document.querySelectorAll('.dock button'))"
                            "  if (b.textContent.trim() === 'Settings') b.click();")
        wait_until(lambda: self.driver.execute("const c = document.querySelector('input[aria-label=\"Updates\"]');"
                                               "if (c && !c.checked) c.click(); return !!c && c.checked;"),
                   what="the open Updates section")

    def section_text(self):
        return self.driver.execute("const c = document.querySelector('input[aria-label=\"Updates\"]');"
                                   "return c ? c.closest('.collapse').innerText : '';")

    def button(self, label):
        return self.driver.execute(
            "const b = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === arguments[0]);"
            "return b ? {disabled: b.disabled} : null;", label)

    def click(self, label):
        clicked = self.driver.execute(
            "const b = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === arguments[0]);"
            "if (!b || b.disabled) return false; b.click(); return true;", label)
        self.assertTrue(clicked, f"no enabled button {label!r} in {self.section_text()!r}")

    def wait_for_section(self, *texts, shot=None):
        try:
            text = wait_until(lambda: (t := self.section_text()) and all(x in t for x in texts) and t,
                              what=f"the Updates section showing {texts}")
        except AssertionError:
            self.driver.screenshot(ARTIFACTS / "updates-unexpected.png")
            raise AssertionError(f"the section shows {self.section_text()!r}; log:\n"
                                 + "\n".join(self.layout.output().splitlines()[-30:]))
        if shot:
            self.driver.execute_async("const done = arguments[arguments.length - 1];"
                                      "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
            self.driver.screenshot(ARTIFACTS / shot)
        return text

    def check_now(self):
        """Presses the check button and waits until the check has ended."""
        self.click(CHECK)
        wait_until(lambda: (b := self.button(CHECK)) and not b["disabled"], what="the end of the check")
