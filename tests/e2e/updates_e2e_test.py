#!/usr/bin/env python3
"""End-to-end tests of the update controls of the Settings page in the real
window, against a release host on 127.0.0.1: the check button with a newer
release, the same release and a failing host, what config.json records, an
install request for a version the program does not offer, and an offered
update downloaded, verified and put over the running AppImage, which then
ends the program and starts the new copy. Screenshots go to CW_ARTIFACTS.
"""
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import CHECK, INSTALLER, REPO, UpdatesTest, wait_until  # noqa: E402
from support.local_http import LocalHttp  # noqa: E402
from support.webdriver import Driver, WebDriverError  # noqa: E402


class CheckButtonTest(UpdatesTest):
    def test_the_check_button_shows_what_the_release_host_says(self):
        wait_until(lambda: self.log_has("❌ Startup update check failed: Network error: HTTP 500 Internal Server Error"),
                   what="the failed start-up check")
        self.assertIsNone(self.config()["auto_update"]["last_check"], "a failed check records nothing")
        self.open_updates()
        self.wait_for_section("Never checked", CHECK)

        # The running version is the latest.
        self.host.failing = False
        self.host.latest("v3.5.11")
        before = time.time()
        self.check_now()
        self.wait_for_section("You're running the latest version (v3.5.11)", "Last checked:",
                              shot="updates-up-to-date.png")
        record = self.config()["auto_update"]
        self.assertLessEqual(int(before) - 1, record["last_check"])
        self.assertLessEqual(record["last_check"], time.time() + 1)
        self.assertEqual((record["available_version"], record["available_download_url"]), (None, None))
        self.assertTrue(self.log_has("Manual update check requested"))

        # The host fails: the error is shown and nothing is written.
        written = self.layout.config_file.read_bytes()
        self.host.failing = True
        self.check_now()
        text = self.wait_for_section("❌ Failed to check for updates: Network error: HTTP 500 Internal Server Error",
                                     shot="updates-check-failed.png")
        self.assertNotIn("You're running the latest version", text)
        self.assertEqual(self.layout.config_file.read_bytes(), written)

        # A newer release: its offer with the button that installs it.
        self.host.failing = False
        url = self.host.offer_installer(b"#!/bin/sh\nexit 0\n")
        self.check_now()
        text = self.wait_for_section("Update available: v3.6.0", "Update now", "View release notes",
                                     shot="updates-offer.png")
        self.assertNotIn("Failed to check for updates", text)
        record = self.config()["auto_update"]
        self.assertEqual((record["available_version"], record["available_download_url"]), ("3.6.0", url))
        self.assertGreaterEqual(record["last_check"], int(before) - 1)
        notes = self.driver.execute("return [...document.querySelectorAll('a')]"
                                    ".find(a => a.textContent.trim() === 'View release notes').getAttribute('href');")
        self.assertEqual(notes, f"{self.host.base}{REPO}/releases/tag/v3.6.0")
        saved = self.call("updates.savedOffer")["result"]
        self.assertEqual((saved["latest_version"], saved["download_url"], saved["update_available"]),
                         ("3.6.0", url, True))

        # Only the offer the program holds is installed: another version is refused.
        for stale in ("3.5.12", "3.7.0", "v3.6.0"):
            refused = self.call("updates.install", {"latest_version": stale})
            self.assertEqual(refused.get("error"), "This update is no longer offered.", stale)
        self.assertEqual(self.host.asked_for("SHA256SUMS.txt"), [])
        self.assertEqual(self.call("ui.snapshot")["result"]["update"]["download"], {"state": "idle"})

        # This copy is neither the package nor an AppImage: it downloads nothing and sends the
        # user to the release page.
        self.click("Update now")
        text = self.wait_for_section("Unsupported: only the installed package or a copy running as an AppImage "
                                     "can update itself; use the download page", "Retry", "Open download page",
                                     shot="updates-install-unsupported.png")
        page = self.driver.execute("return [...document.querySelectorAll('a')]"
                                   ".find(a => a.textContent.trim() === 'Open download page').getAttribute('href');")
        self.assertEqual(page, f"{self.host.base}{REPO}/releases/tag/v3.6.0")
        self.assertEqual(self.host.asked_for(INSTALLER), [])
        # A failure of the offered version stays; one of another version goes.
        self.assertIsNone(self.call("updates.clearStaleFailure", {"latest_version": "3.6.0"})["result"])
        self.assertEqual(self.call("ui.snapshot")["result"]["update"]["download"]["state"], "failed")
        self.assertIsNone(self.call("updates.clearStaleFailure", {"latest_version": "3.7.0"})["result"])
        self.wait_for_section("Update now")
        self.assertNotIn("Retry", self.section_text())


class CheckAfterLeavingTest(UpdatesTest):
    def test_a_check_that_ends_after_the_page_was_left_is_recorded_and_shown_on_return(self):
        wait_until(lambda: self.log_has("❌ Startup update check failed"), what="the failed start-up check")
        self.host.failing = False
        self.host.latest("v3.5.11")
        releases = f"/repos{REPO}/releases"
        answer = self.host.hold(releases)
        self.open_updates()
        before = self.host.requests.count(releases)
        self.click(CHECK)
        wait_until(lambda: self.host.requests.count(releases) > before, what="the check at the release host")
        self.driver.execute("for (const b of document.querySelectorAll('.dock button'))"
                            "  if (b.textContent.trim() === 'Home') b.click();")
        wait_until(lambda: not self.section_text(), what="the Settings page left")
        answer.set()
        wait_until(lambda: self.config().get("auto_update", {}).get("last_check"), what="the recorded check")
        self.open_updates()
        self.wait_for_section("You're running the latest version (v3.5.11)", "Last checked: Just now",
                              shot="updates-ended-while-away.png")


class InstallTest(UpdatesTest):
    failing_at_start = False

    def prepare(self):
        # A new copy that says it was started, in place of the next version.
        self.marker = self.layout.root / "restarted.txt"
        self.new_copy = f"#!/bin/sh\necho started > '{self.marker}'\n".encode()
        self.url = self.host.offer_installer(self.new_copy)
        self.appimage = self.layout.root / "Clackwave.AppImage"
        self.appimage.write_bytes(b"#!/bin/sh\necho old copy\n")
        self.appimage.chmod(0o755)
        self.env["APPIMAGE"] = str(self.appimage)

    def test_an_offered_update_replaces_the_running_appimage(self):
        # The start-up check found the release; the page offers it without a check.
        wait_until(lambda: self.log_has("🆕 Startup check: Update available 3.5.11 -> 3.6.0"),
                   what="the start-up check's offer")
        # The offer is written to the settings just after the line is logged.
        wait_until(lambda: self.config().get("auto_update", {}).get("available_version") == "3.6.0",
                   what="the offer in the settings")
        self.open_updates()
        self.wait_for_section("Update available: v3.6.0", "Update now", "View release notes",
                              shot="updates-saved-offer.png")

        sums = self.host.hold(f"{REPO}/releases/download/v3.6.0/SHA256SUMS.txt")
        self.click("Update now")
        self.wait_for_section("Downloading new version...", "v3.6.0", shot="updates-downloading.png")
        self.assertTrue(self.button("Downloading new version...")["disabled"])
        # The download runs off the interface thread: the page is answered meanwhile.
        self.assertTrue(self.call("config.get")["ok"])
        try:
            sums.set()
            # Verified, put in place, and the window closes: the program ends.
            wait_until(lambda: self.layout.pid() is None, what="the end of the program")
        except WebDriverError:
            pass  # the window may be gone before an answer
        wait_until(lambda: self.marker.exists(), what="the new copy started")
        self.assertEqual(self.appimage.read_bytes(), self.new_copy)
        self.assertEqual(len(self.host.asked_for(INSTALLER)), 1)
        record = self.config()["auto_update"]
        self.assertIsNone(record["staged_update"], "the staged record goes once it is installed")
        output = self.layout.output()
        self.assertIn("📥 Downloading update 3.6.0 (user requested)...", output)
        self.assertIn("✅ Update 3.6.0 verified and ready to install", output)
        self.assertIn("🚀 Installer for 3.6.0 launched; shutting down for upgrade", output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
