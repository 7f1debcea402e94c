#!/usr/bin/env python3
"""The installed package of the test build (its hooks on), from outside:
links through xdg-open reach the page's dialogs with the program not
running and running, a theme file opens the theme import dialog, the
autostart file names /usr/bin/clackwave, and the Settings page updates the
package from a release host on 127.0.0.1 that offers the same package at a
higher version: downloaded, verified, handed to the system's installer (a
recorder that, as root, runs the apt-get it was given) while the window
stays, and the new copy started; a package that fails its check never
reaches the installer, and a cancelled installer leaves this copy running
with the error shown. Screenshots go to CW_ARTIFACTS.

Environment (from scripts/test-package.sh): CW_NEWER_DEB, the newer
package; CW_NEWER_VERSION, its version.
"""
import hashlib
import json
import os
import subprocess
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
# The library's test pack is made of the installed built-in sounds.
os.environ["CW_STAGE_DIR"] = "/usr/lib/clackwave"
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
from package_support import (LAUNCHER, WAIT, Home, Run, command_line, end_programs, program_pids,  # noqa: E402
                             theme_file, wait_until)
from support.webdriver import Driver  # noqa: E402
from support import (  # noqa: E402
    ARTIFACTS, Library, PrivateBus, REPO, ReleaseHost, UpdatesTest, WindowTest, pack_archive, pack_record,
)

NEWER_DEB = Path(os.environ.get("CW_NEWER_DEB", ""))
NEWER = os.environ.get("CW_NEWER_VERSION", "3.6.0")
ARCH = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
PACKAGE = f"clackwave_{NEWER}_{ARCH}.deb"
PACK = "kx-" + "0123456789abcdef" * 2
SECOND_PACK = "kx-" + "fedcba9876543210" * 2

def installed_version():
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", "clackwave"], capture_output=True, text=True).stdout


RECORDER = r'''#!/usr/bin/env python3
"""Stands in for the system's installer: notes the command and the file it
was given, waits until the test lets it go, then exits 126 (as pkexec does
when the user dismisses its dialog) or runs what pkexec would run."""
import hashlib, json, os, subprocess, sys, time
from pathlib import Path
folder = Path(os.environ["CW_RECORDER_DIR"])
command = sys.argv[1:]
given = Path(command[-1])
(folder / "record.json").write_text(json.dumps(
    {"command": command, "sha256": hashlib.sha256(given.read_bytes()).hexdigest()}))
deadline = time.monotonic() + 120
while not (folder / "go").exists() and time.monotonic() < deadline:
    time.sleep(0.05)
if (folder / "mode").read_text().strip() == "cancel":
    sys.exit(126)
sys.exit(subprocess.run(command[1:], stdin=subprocess.DEVNULL).returncode)
'''


class InstalledLayout:
    """The installed copy as the end-to-end tests' helpers see a layout."""

    executable = LAUNCHER

    def __init__(self):
        self.home = Home()
        self.root = self.home.root
        self.opened = self.root / "opened.txt"

    @property
    def config_file(self):
        return self.home.config_file

    def environment(self, bus):
        return self.home.environment(DBUS_SESSION_BUS_ADDRESS=bus.address, CLACKWAVE_TEST_OPENED=str(self.opened))

    def pid(self):
        pids = program_pids()
        return pids[0] if pids else None

    def output(self):
        log = self.root / "driver.log"
        return log.read_text(errors="replace") if log.exists() else ""

    def remove(self):
        self.home.remove()


class InstalledTest(WindowTest):
    """The installed program under WebDriver (started when a test asks)."""

    def setUp(self):
        self.layout = InstalledLayout()
        self.bus = PrivateBus(False)
        self.env = self.layout.environment(self.bus)
        self.driver = None
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def start(self):
        self.driver = Driver(self.layout.root / "driver.log", env=self.env)
        self.driver.start(LAUNCHER, ["--automation"])
        self.wait_for_page()

    def tearDown(self):
        if self.driver:
            self.driver.quit()
            if self.driver.log is not subprocess.DEVNULL:
                self.driver.log.close()
        end_programs()
        self.bus.close()
        self.bus.daemon.stdout.close()
        self.layout.remove()


class LinksTest(InstalledTest):
    def setUp(self):
        super().setUp()
        self.library = Library()
        for pack_id, name in ((PACK, "Package Test Pack"), (SECOND_PACK, "Second Package Pack")):
            archive = pack_archive(pack_id, name)
            self.library.offer_pack(pack_id, pack_record(pack_id, name, archive), archive)
        self.env["CLACKWAVE_TEST_WEB_SERVICE_BASE"] = self.library.base
        self.files = self.layout.root / "files"
        self.files.mkdir()
        self.theme = theme_file(self.files / "harbour.kxtheme", "Harbour Test")

    def tearDown(self):
        super().tearDown()
        self.library.close()

    def xdg_open(self, target, name):
        return Run(["xdg-open", target], self.env, self.layout.root / f"{name}.log", cwd=self.files)

    def looked_up(self, pack_id):
        return f"/api/sound-packs/{pack_id}" in self.library.requests

    def test_links_and_theme_files_reach_the_page_started_or_running(self):
        # Not running: xdg-open starts the installed program, whose page looks the pack up.
        first = self.xdg_open(f"clackwave://install/{PACK}", "not-running")
        wait_until(lambda: self.looked_up(PACK), timeout=2 * WAIT, what="the page's lookup of the linked pack")
        pid = program_pids()[0]
        self.assertEqual(command_line(pid), [LAUNCHER, f"clackwave://install/{PACK}"])
        end_programs()
        first.stop()

        # Running: the window under WebDriver gets a link and a theme file.
        self.start()
        second = self.xdg_open(f"clackwave://install/{SECOND_PACK}", "running")
        self.assertEqual(second.wait(), 0, second.output())
        self.assertIn("already running - raising its window instead", second.output())
        self.wait_for_dialog("Install sound pack", "Second Package Pack", "Install", shot="package-link-running.png")
        self.assertTrue(self.looked_up(SECOND_PACK))
        self.driver.execute("[...document.querySelectorAll('.modal-open button')]"
                            ".find(b => b.textContent.trim() === 'Cancel').click();")
        wait_until(lambda: self.dialog_text() is None, what="the pack dialog to close")

        opened = self.xdg_open("harbour.kxtheme", "theme-file")
        self.assertEqual(opened.wait(), 0, opened.output())
        self.wait_for_dialog("Use this theme?", "Harbour Test", shot="package-theme-file-running.png")
        self.assertEqual(len(program_pids()), 1)

    def test_the_installed_copy_starts_at_login_as_usr_bin_clackwave(self):
        self.start()
        info = self.call("app.info")["result"]
        self.assertEqual(info["executable_path"], "/usr/lib/clackwave/clackwave")
        self.assertEqual(info["data_dir"], str(self.layout.home.data_dir))
        reply = self.call("settings.setSwitch", {"key": "auto_start", "value": True})
        self.assertTrue(reply["ok"], reply)
        entry = (self.layout.root / "config" / "autostart" / "clackwave.desktop").read_text()
        self.assertIn('\nExec="/usr/bin/clackwave"\n', entry)
        self.assertTrue(self.call("settings.setSwitch", {"key": "auto_start", "value": False})["ok"])
        self.assertFalse((self.layout.root / "config" / "autostart" / "clackwave.desktop").exists())


class UpdateTest(InstalledTest):
    open_updates = UpdatesTest.open_updates
    section_text = UpdatesTest.section_text
    button = UpdatesTest.button
    click = UpdatesTest.click
    wait_for_section = UpdatesTest.wait_for_section

    def setUp(self):
        super().setUp()
        self.assertTrue(NEWER_DEB.is_file(), "CW_NEWER_DEB names no package")
        self.newer = NEWER_DEB.read_bytes()
        self.host = ReleaseHost()
        self.host.failing = False
        self.recorder_dir = self.layout.root / "recorder"
        self.recorder_dir.mkdir()
        recorder = self.recorder_dir / "installer"
        recorder.write_text(RECORDER)
        recorder.chmod(0o755)
        self.env.update(CLACKWAVE_TEST_RELEASES_API_BASE=self.host.base,
                        CLACKWAVE_TEST_RELEASES_SITE_BASE=self.host.base,
                        CLACKWAVE_TEST_INSTALLER=str(recorder), CW_RECORDER_DIR=str(self.recorder_dir))

    def tearDown(self):
        # An installer still held installs nothing.
        (self.recorder_dir / "mode").write_text("cancel")
        (self.recorder_dir / "go").touch()
        super().tearDown()
        self.host.close()

    def offer(self, checksum=None, mode="install"):
        """The release: an AppImage, a package of another architecture and ours."""
        folder = f"{REPO}/releases/download/v{NEWER}"
        other = "arm64" if ARCH != "arm64" else "amd64"
        assets = []
        for name, content in ((f"Clackwave-{NEWER}-x86_64.AppImage", b"#!/bin/sh\n"),
                              (f"clackwave_{NEWER}_{other}.deb", b"another architecture"), (PACKAGE, self.newer)):
            self.host.answers[f"{folder}/{name}"] = content
            assets.append({"name": name, "browser_download_url": f"{self.host.base}{folder}/{name}",
                           "content_type": "application/octet-stream", "size": len(content)})
        digest = checksum or hashlib.sha256(self.newer).hexdigest()
        self.host.answers[f"{folder}/SHA256SUMS.txt"] = f"{digest}  {PACKAGE}\n".encode()
        self.host.latest(f"v{NEWER}", assets)
        (self.recorder_dir / "mode").write_text(mode)
        return f"{self.host.base}{folder}/{PACKAGE}"

    def record(self):
        path = self.recorder_dir / "record.json"
        return json.loads(path.read_text()) if path.exists() else None

    def start_with_offer(self, url):
        self.start()
        wait_until(lambda: self.log_has(f"🆕 Startup check: Update available 3.5.11 -> {NEWER}"),
                   what="the start-up check's offer")
        # The package is offered the .deb of this machine's architecture.
        self.assertEqual(self.layout.home.config()["auto_update"]["available_download_url"], url)
        self.open_updates()
        self.wait_for_section(f"Update available: v{NEWER}", "Update now")

    def staged(self):
        return self.layout.root / "runtime" / "clackwave" / "clackwave-updates" / PACKAGE

    def test_update_installs_the_newer_package_and_starts_it(self):
        self.start_with_offer(self.offer())
        old = self.layout.pid()
        self.click("Update now")
        # The installer runs; the window stays until it ends.
        wait_until(self.record, what="the installer started")
        self.wait_for_section("Installing...", shot="package-update-installing.png")
        self.assertEqual(program_pids(), [old])
        record = self.record()
        self.assertEqual(record["command"], ["/usr/bin/pkexec", "/usr/bin/apt-get", "install", "-y",
                                             str(self.staged())])
        self.assertEqual(record["sha256"], hashlib.sha256(self.newer).hexdigest())

        (self.recorder_dir / "go").touch()
        wait_until(lambda: old not in program_pids(), timeout=120, what="the end of the old copy")
        new = wait_until(lambda: program_pids(), what="the new copy started")[0]
        self.assertEqual(command_line(new), [LAUNCHER])
        self.assertEqual(installed_version(), NEWER)
        output = self.layout.output()
        self.assertIn(f"✅ Update {NEWER} verified and ready to install", output)
        self.assertIn(f"🚀 Installer for {NEWER} launched; shutting down for upgrade", output)
        self.assertEqual(len(self.host.asked_for(PACKAGE)), 1)
        self.assertIsNone(self.layout.home.config()["auto_update"]["staged_update"])

    def test_a_package_that_fails_its_check_never_reaches_the_installer(self):
        self.start_with_offer(self.offer(checksum="0" * 64))
        old = self.layout.pid()
        self.click("Update now")
        self.wait_for_section("The downloaded installer failed verification and was discarded.", "Retry",
                              "Open download page", shot="package-update-mismatch.png")
        self.assertIsNone(self.record())
        self.assertFalse(self.staged().exists())
        self.assertEqual(program_pids(), [old])
        self.assertIn(f"Checksum mismatch: expected {'0' * 64}, got {hashlib.sha256(self.newer).hexdigest()}",
                      self.layout.output())

    def test_a_cancelled_installer_leaves_this_copy_running_with_the_error(self):
        installed = installed_version()
        self.start_with_offer(self.offer(mode="cancel"))
        old = self.layout.pid()
        (self.recorder_dir / "go").touch()
        self.click("Update now")
        self.wait_for_section("I/O error: Installer exited with status 126", "Retry", "Open download page",
                              shot="package-update-cancelled.png")
        self.assertEqual(self.record()["command"][-1], str(self.staged()))
        self.assertEqual(program_pids(), [old])
        self.assertIn("❌ Could not install the update: I/O error: Installer exited with status 126",
                      self.layout.output())
        self.assertEqual(installed_version(), installed)
        # The page still answers.
        self.assertTrue(self.call("config.get")["ok"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
