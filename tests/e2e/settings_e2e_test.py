#!/usr/bin/env python3
"""End-to-end tests of what the page's commands store, in the real window
with the real back end: identifiers that name nothing are refused and leave
config.json as it was, settings that could not be saved are written once the
folder takes them again (on the retry timer and at exit) and their notice
goes, and the sound switch is one switch for the page and the tray.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import WAIT, WindowTest, process_running, wait_until  # noqa: E402

BIG = "k" * 900_000
HOSTILE_IDS = [BIG, "../../../../etc/passwd", "<img src=x onerror=alert(1)>", "keyboard/../../../etc"]
# A refusal quotes at most a short prefix of what it was given.
LONGEST_REFUSAL = 200

SAVE_FAILED = "Could not save your changes."
TOASTS = "return [...document.querySelectorAll('.alert')].map(a => a.innerText);"


class SettingsTest(WindowTest):
    def config_bytes(self):
        return self.layout.config_file.read_bytes()

    def config(self):
        try:
            return json.loads(self.layout.config_file.read_text())
        except (OSError, ValueError):
            return {}  # between the write and the rename, or a folder in its place


class RefusedIdsTest(SettingsTest):
    def test_ids_that_name_nothing_are_refused_and_change_nothing(self):
        self.assertTrue(self.call("mood.state")["ok"])
        before = self.config_bytes()
        for method in ("packs.togglePin", "mood.toggleSound", "devices.select"):
            for bad in HOSTILE_IDS:
                with self.subTest(method=method, id=bad[:30]):
                    reply = self.call(method, {"id": bad})
                    self.assertFalse(reply["ok"], str(reply)[:300])
                    self.assertTrue(reply["error"].endswith("."), reply["error"][:300])
                    self.assertLessEqual(len(reply["error"]), LONGEST_REFUSAL, reply["error"][:300])
        self.assertEqual(self.config_bytes(), before)
        mood = self.call("mood.state")["result"]
        self.assertEqual(mood["active"], {})

    def test_ids_that_exist_are_still_taken(self):
        pack = self.call("packs.list")["result"]["soundpacks"][0]["id"]
        reply = self.call("packs.togglePin", {"id": pack})
        self.assertTrue(reply["ok"], reply)
        # The first toggle copies the built-in pins of the kind, then takes this one out.
        wait_until(lambda: self.config().get("pinned_soundpacks"), what="the pin list")
        self.assertNotIn(pack, self.config()["pinned_soundpacks"])
        sound = self.call("mood.state")["result"]["sounds"][0]["id"]
        self.assertTrue(self.call("mood.toggleSound", {"id": sound})["ok"])
        wait_until(lambda: sound in self.config().get("ambiance_active_sounds", {}), what="the active sound")
        # Switching off a stored sound that no longer exists is still possible.
        self.assertTrue(self.call("mood.toggleSound", {"id": sound})["ok"])
        devices = self.call("devices.outputs")["result"]
        self.assertTrue(devices)
        for device in (devices[-1]["id"], None, "default"):
            with self.subTest(device=device):
                reply = self.call("devices.select", {"id": device})
                self.assertTrue(reply["ok"], reply)
        wait_until(lambda: self.config().get("selected_audio_device", "x") is None, what="the default device")

    def test_unknown_saved_themes_are_neither_deleted_nor_renamed(self):
        before = self.config_bytes()
        for method, params in [("themes.delete", {"id": "no-such-theme"}),
                               ("themes.rename", {"id": "no-such-theme", "name": "Renamed"}),
                               ("themes.delete", {"id": BIG}),
                               ("themes.rename", {"id": "<b>x</b>", "name": "Renamed"})]:
            with self.subTest(method=method, id=params["id"][:20]):
                reply = self.call(method, params)
                self.assertFalse(reply["ok"], str(reply)[:300])
                self.assertLessEqual(len(reply["error"]), LONGEST_REFUSAL, reply["error"][:300])
        self.assertEqual(self.config_bytes(), before)
        self.assertFalse((self.layout.app / "data" / "saved_themes.json").exists())

class UnsavedSettingsTest(SettingsTest):
    def block_config_file(self):
        """Puts a folder where config.json goes, so every save fails."""
        self.layout.config_file.unlink()
        (self.layout.config_file / "keep").mkdir(parents=True)

    def unblock_config_file(self):
        shutil.rmtree(self.layout.config_file)

    def toasts(self):
        return self.driver.execute(TOASTS)

    def change_settings_while_blocked(self):
        self.block_config_file()
        for method, params in [("settings.setSwitch", {"key": "floating_dock", "value": True}),
                               ("sound.saveVolume", {"kind": "keyboard", "volume": 0.4})]:
            reply = self.call(method, params)
            self.assertTrue(reply["ok"], reply)
        wait_until(lambda: any(SAVE_FAILED in toast for toast in self.toasts()), what="the save failure's toast")

    def assert_saved(self):
        config = self.config()
        self.assertIs(config.get("floating_dock"), True, config)
        self.assertAlmostEqual(config.get("volume"), 0.4, places=6)

    def test_unsaved_settings_are_written_by_the_retry_and_their_notice_goes(self):
        self.change_settings_while_blocked()
        self.unblock_config_file()
        wait_until(lambda: self.config().get("floating_dock") is True, what="the retried save")
        self.assert_saved()
        wait_until(lambda: not any(SAVE_FAILED in toast for toast in self.toasts()), what="the notice to go")
        self.assertTrue(self.log_has("✅ [config] Unsaved settings saved"))

    def test_unsaved_settings_are_written_at_exit(self):
        self.change_settings_while_blocked()
        self.unblock_config_file()
        pid = self.layout.pid()
        os.kill(pid, signal.SIGTERM)
        wait_until(lambda: not process_running(pid), what="the end of the program")
        self.assert_saved()


class TraySwitchTest(SettingsTest):
    tray = True

    def setUp(self):
        super().setUp()
        self.item = self.bus.next_item()
        self.assertTrue(self.item.startswith("org.kde.StatusNotifierItem-"), self.item)

    def gdbus(self, method, *args):
        run = subprocess.run(["gdbus", "call", "--session", "--dest", self.item, "--object-path", "/MenuBar",
                              "--method", f"com.canonical.dbusmenu.{method}", "--", *args],
                             env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus.address),
                             capture_output=True, text=True, timeout=WAIT, check=True)
        return run.stdout

    def mute_item(self):
        """The "Mute sounds" entry of the tray menu: (its id, its check mark)."""
        layout = self.gdbus("GetLayout", "0", "-1", "[]")
        for entry in re.finditer(r"\((\d+), \{([^}]*)\}", layout):
            props = entry.group(2)
            if "'label': <'Mute sounds'>" in props:
                state = re.search(r"'toggle-state': <(-?\d+)>", props)
                return int(entry.group(1)), int(state.group(1)) if state else None
        self.fail(f"no Mute sounds entry in {layout}")

    def click_mute(self):
        item, _ = self.mute_item()
        self.gdbus("Event", str(item), "clicked", "<0>", "0")

    def expect_sound(self, on):
        wait_until(lambda: self.config().get("enable_sound") is on, what=f"enable_sound {on}")
        # The check mark of "Mute sounds" is set while sounds are off.
        wait_until(lambda: self.mute_item()[1] == (0 if on else 1), what=f"the check mark for sound {on}")

    def test_the_tray_and_the_page_flip_one_switch(self):
        self.expect_sound(True)
        steps = [("page", False), ("tray", True), ("tray", False), ("page", True), ("tray", False)]
        for who, on in steps:
            with self.subTest(who=who, on=on):
                if who == "page":
                    self.assertTrue(self.call("sound.setEnabled", {"value": on})["ok"])
                else:
                    self.click_mute()
                self.expect_sound(on)


if __name__ == "__main__":
    unittest.main(verbosity=2)
