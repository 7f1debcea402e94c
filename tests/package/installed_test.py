#!/usr/bin/env python3
"""The installed Debian package from outside: what it put on the system and
what the desktop registered, the installed copy in console mode keeping its
data per user and sounding a key, the MIME queries of a desktop, and links
and theme files opened through xdg-open with the program not running and
running. Run by scripts/test-package.sh with the package installed.
"""
import os
import signal
import subprocess
import sys
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from package_support import (DESKTOP_ENTRY, LAUNCHER, PROGRAM, WAIT, Home, Run, SinkRecorder,  # noqa: E402
                             command_line, end_programs, program_pids, theme_file, wait_until)

PACK_LINK = "clackwave://install/kx-" + "0123456789abcdef" * 2
THEME_LINK = "clackwave://theme/th-" + "00112233445566778899aabbccddeeff"


def desktop_value(key):
    for line in Path(DESKTOP_ENTRY).read_text().splitlines():
        if line.startswith(key + "="):
            return line.split("=", 1)[1]
    return None


class InstalledFilesTest(unittest.TestCase):
    def test_the_package_holds_the_program_and_its_registrations(self):
        listed = subprocess.run(["dpkg", "-L", "clackwave"], check=True, capture_output=True, text=True).stdout.split()
        for path in [PROGRAM, LAUNCHER, DESKTOP_ENTRY, "/usr/lib/clackwave/ui/index.html",
                     "/usr/lib/clackwave/lib/clackwave/libclackwave-window.so",
                     "/usr/lib/clackwave/assets/sounds/rain.mp3",
                     "/usr/lib/clackwave/soundpacks/keyboard/eg-oreo/config.json",
                     "/usr/share/mime/packages/clackwave.xml",
                     "/usr/share/metainfo/io.github.quillbright.clackwave.metainfo.xml",
                     "/usr/share/doc/clackwave/copyright", "/usr/share/doc/clackwave/changelog.gz"]:
            self.assertIn(path, listed)
        for size in (16, 32, 48, 64, 128, 256):
            self.assertIn(f"/usr/share/icons/hicolor/{size}x{size}/apps/clackwave.png", listed)
        self.assertEqual(os.readlink(LAUNCHER), "../lib/clackwave/clackwave")
        self.assertTrue(os.access(PROGRAM, os.X_OK))
        # Nothing beside the program is writable data of a portable copy.
        self.assertNotIn("/usr/lib/clackwave/data", listed)

        self.assertEqual(desktop_value("Exec"), "clackwave %u")
        self.assertEqual(desktop_value("MimeType"), "x-scheme-handler/clackwave;application/x-kxtheme;")
        self.assertEqual(desktop_value("Icon"), "clackwave")
        # dpkg's triggers did the rest: no script of ours.
        for script in ("preinst", "postinst", "prerm", "postrm"):
            self.assertFalse(Path(f"/var/lib/dpkg/info/clackwave.{script}").exists(), script)
        cache = Path("/usr/share/applications/mimeinfo.cache").read_text().splitlines()
        self.assertIn("x-scheme-handler/clackwave=clackwave.desktop;", cache)
        self.assertIn("application/x-kxtheme=clackwave.desktop;", cache)
        self.assertTrue(Path("/usr/share/mime/application/x-kxtheme.xml").exists())


class ConsoleModeTest(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.env = self.home.environment()
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            run.stop(signal.SIGINT)
        self.home.remove()

    def start(self, name):
        run = Run([LAUNCHER, "--headless"], self.env, self.home.root / f"{name}.log")
        self.runs.append(run)
        run.wait_for("✅ Listening. Ctrl+Alt+M mutes, Ctrl+C exits.")
        return run

    def test_the_installed_copy_keeps_its_data_per_user_and_sounds_a_key(self):
        first = self.start("first")
        wait_until(lambda: self.home.config_file.exists(), what="the settings of the first start")
        self.assertIn("📂 App root (from exe): /usr/lib/clackwave", first.output())
        self.assertFalse(Path("/usr/lib/clackwave/data").exists())
        self.assertEqual(first.stop(signal.SIGINT), 0)

        # Synthetic keys carry no device: they sound only with this on.
        self.home.change_config(play_on_screen_keyboard=True)
        recorder = SinkRecorder(self.home.root)
        try:
            self.start("second")
            heard = False
            for _ in range(5):
                frame = recorder.frames()
                subprocess.run(["xdotool", "key", "a"], check=True)
                try:
                    wait_until(lambda: recorder.loud_since(frame), timeout=4, what="the key's sound")
                    heard = True
                    break
                except AssertionError:
                    pass  # the input worker may still be starting
            self.assertTrue(heard, "no key sounded:\n" + self.runs[-1].output()[-2000:])
        finally:
            recorder.stop()


class DesktopTest(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.files = self.home.root / "files"
        self.files.mkdir()
        self.theme = theme_file(self.files / "night.kxtheme", "Night")
        self.runs = []

    def tearDown(self):
        end_programs()
        for run in self.runs:
            run.stop()
        self.home.remove()

    def xdg(self, *args, env=None):
        done = subprocess.run(args, env=env or self.home.environment(), capture_output=True, text=True, timeout=WAIT)
        return done.stdout.strip()

    def test_a_desktop_finds_the_package_for_links_and_theme_files(self):
        (self.files / "unnamed").write_bytes(self.theme.read_bytes())
        with zipfile.ZipFile(self.files / "plain.zip", "w") as archive:
            archive.writestr("readme.txt", "not a theme")
        # xdg-utils' own way, and a GNOME desktop's (GIO).
        for desktop in (None, "GNOME"):
            with self.subTest(desktop=desktop):
                env = self.home.environment(**({"XDG_CURRENT_DESKTOP": desktop} if desktop else {}))
                self.assertEqual(self.xdg("xdg-mime", "query", "default", "x-scheme-handler/clackwave", env=env),
                                 "clackwave.desktop")
                self.assertEqual(self.xdg("xdg-mime", "query", "default", "application/x-kxtheme", env=env),
                                 "clackwave.desktop")
                self.assertEqual(self.xdg("xdg-mime", "query", "filetype", str(self.theme), env=env),
                                 "application/x-kxtheme")
                # A theme file without its extension is known by its first entry; a plain ZIP stays one.
                self.assertEqual(self.xdg("xdg-mime", "query", "filetype", str(self.files / "unnamed"), env=env),
                                 "application/x-kxtheme")
                self.assertEqual(self.xdg("xdg-mime", "query", "filetype", str(self.files / "plain.zip"), env=env),
                                 "application/zip")

    def window_of(self, pid):
        ids = wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                                                capture_output=True, text=True).stdout.split(),
                         timeout=2 * WAIT, what="the program's window")
        return ids[-1]

    def xdg_open(self, target, name):
        run = Run(["xdg-open", target], self.home.environment(), self.home.root / f"{name}.log", cwd=self.files)
        self.runs.append(run)
        return run

    def test_links_and_theme_files_start_the_program_or_reach_the_running_one(self):
        self.assertEqual(program_pids(), [])
        # Not running: the desktop starts the installed program with the link.
        first = self.xdg_open(PACK_LINK, "first")
        pid = wait_until(lambda: program_pids() and program_pids()[0], timeout=2 * WAIT,
                         what="the program started by xdg-open")
        self.assertEqual(command_line(pid), [LAUNCHER, PACK_LINK])
        window = self.window_of(pid)
        wm_class = subprocess.run(["xprop", "-id", window, "WM_CLASS"], capture_output=True, text=True).stdout
        self.assertIn(f'"{desktop_value("StartupWMClass")}"', wm_class)
        wait_until(lambda: "✅ System tray initialized" in first.output() or "Window fitted" in first.output(),
                   what="the window set up")
        pending = self.home.data_dir / "pending-deep-link"

        # Running: a link, a theme file (relative, as a file manager in its
        # folder gives it) and its file: URL are handed to the running copy,
        # which raises its window and takes the hand-over.
        raised = lambda: first.output().count("🔼 Window raised and focused")  # noqa: E731
        for name, target in (("theme link", THEME_LINK), ("theme file", "night.kxtheme"),
                             ("file URL", self.theme.as_uri())):
            with self.subTest(target=name):
                before = raised()
                second = self.xdg_open(target, name.replace(" ", "-"))
                self.assertEqual(second.wait(), 0, second.output())
                self.assertIn("⚠️ Clackwave is already running - raising its window instead", second.output())
                wait_until(lambda: raised() > before, what="the running copy raising its window")
                wait_until(lambda: not pending.exists(), what="the running copy taking the hand-over")
                self.assertEqual(program_pids(), [pid])

        # A second launch from the desktop entry brings the window back too.
        before = raised()
        launched = subprocess.run(["gio", "launch", DESKTOP_ENTRY], env=self.home.environment(),
                                  capture_output=True, text=True, timeout=WAIT)
        self.assertEqual(launched.returncode, 0, launched.stderr)
        wait_until(lambda: raised() > before, what="the window raised by the desktop entry")
        self.assertEqual(program_pids(), [pid])


if __name__ == "__main__":
    unittest.main(verbosity=2)
