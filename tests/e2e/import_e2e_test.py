#!/usr/bin/env python3
"""End-to-end tests of the imports in the real window: sound-pack ZIPs through
the Sound packs page's import dialog, and sounds of the user's own on the Mood
page. The native file dialog answers from a file the test writes
(CLACKWAVE_TEST_DIALOG_ANSWERS), one path per dialog. Screenshots go to
CW_ARTIFACTS.
"""
import json
import sys
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import DIALOG, ImportTest, WindowTest, pack_config, pack_zip, wait_until, wav_bytes  # noqa: E402
from support.webdriver import Driver  # noqa: E402

LIBRARY_ID = "kx-" + "0123456789abcdef" * 2
MAX_UNPACKED = 200 * 1024 * 1024

# What the import dialog shows: its step error, its success text, whether it
# is back at its instructions, and whether its buttons are enabled.
DIALOG_STATE = f"""
const d = {DIALOG};
if (!d) return null;
const error = [...d.querySelectorAll('div')].find(e => e.classList.contains('bg-error/10'));
const success = d.querySelector('.alert-success');
const buttons = [...d.querySelectorAll('button')];
return {{open: d.open, error: error ? error.textContent : null, success: success ? success.textContent : null,
        instructions: d.innerText.includes('To import a sound pack'), enabled: buttons.every(b => !b.disabled)}};
"""


# Every state with a success or an error text the dialog shows from now on:
# the success text stays two seconds only, which a loaded machine's polling
# can miss.
WATCH_DIALOG = f"""
const state = () => {{ {DIALOG_STATE} }};
window.__import_seen = [];
if (window.__import_watch) window.__import_watch.disconnect();
window.__import_watch = new MutationObserver(() => {{
  const s = state();
  if (s && (s.success !== null || s.error !== null)) window.__import_seen.push(s);
}});
window.__import_watch.observe(document.body, {{subtree: true, childList: true, characterData: true, attributes: true}});
"""


def bomb_zip(path):
    """A valid pack whose one extra entry inflates past the install cap."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("config.json", json.dumps(pack_config("bomb-pack", "Bomb")))
        archive.writestr("sound.wav", wav_bytes())
        chunk = bytes(1 << 20)
        with archive.open("padding.bin", "w", force_zip64=True) as entry:
            for _ in range(MAX_UNPACKED // len(chunk) + 1):
                entry.write(chunk)
    return path


class SoundpackImportTest(ImportTest):
    answers = ("good", "good", "junk", "zero", "builtin", "bomb", "library-1", "library-2", "library-2", "")

    def make_files(self, folder):
        folder.mkdir()
        (folder / "junk.zip").write_bytes(b"this is no archive")
        (folder / "zero.zip").write_bytes(b"")
        return {
            "good": pack_zip(folder / "E2E Pack.ZIP", pack_config("e2e-pack", "E2E Test Pack")),
            "junk": folder / "junk.zip",
            "zero": folder / "zero.zip",
            "builtin": pack_zip(folder / "oreo.zip", pack_config("eg-oreo", "Not Oreo")),
            "bomb": bomb_zip(folder / "bomb.zip"),
            "library-1": pack_zip(folder / "library-1.zip", pack_config(LIBRARY_ID, "Library Pack", version=1)),
            "library-2": pack_zip(folder / "library-2.zip", pack_config(LIBRARY_ID, "Library Pack", version=2),
                                  [("extra.txt", "from version 2")]),
        }

    def dialog(self):
        return self.driver.execute(DIALOG_STATE)

    def run_import(self, until, what, running_shot=None):
        """One "Select file" run, until the dialog shows what `until` looks for."""
        self.driver.execute(WATCH_DIALOG)
        self.click_button("Select file", DIALOG)
        if running_shot:
            # A step's spinner: the run is under way.
            wait_until(lambda: self.driver.execute(f"return !!{DIALOG}.querySelector('.space-y-2 .loading-spinner');"),
                       what="a running step")
            self.shoot(running_shot)
        try:
            def shown():
                states = (self.driver.execute("return window.__import_seen;") or []) + [self.dialog()]
                return next((s for s in states if s and until(s)), None)
            return wait_until(shown, timeout=60, what=what)
        except AssertionError:
            self.shoot(f"import-{what.replace(' ', '-')}-failed")
            raise AssertionError(f"{what}: the dialog shows {self.dialog()}\nlog:\n"
                                 + "\n".join(self.layout.output().splitlines()[-30:]))

    def failed_with(self, text, shot=None):
        state = self.run_import(lambda s: s["error"] is not None and s["enabled"], f"the error {text[:30]}")
        self.assertEqual(state["error"], text)
        if shot:
            self.shoot(shot)
        return state

    def installed(self, name, shot=None, running_shot=None):
        state = self.run_import(lambda s: s["success"] is not None, f"installed {name}", running_shot)
        self.assertEqual(state["success"], f"Successfully installed: {name}")
        if shot:
            self.shoot(shot)
        wait_until(lambda: (s := self.dialog()) and s["instructions"] and s["enabled"], what="the instructions again")

    def custom(self, *parts):
        return self.layout.root.joinpath("share", "Clackwave", "soundpacks", *parts)

    def test_zips_are_installed_refused_and_updated_through_the_dialog(self):
        self.open_tab("Sound packs")
        self.driver.wait_for("return [...document.querySelectorAll('button')].some(b => b.textContent.trim() === 'Add');")
        self.click_button("Add")
        wait_until(lambda: (s := self.dialog()) and s["open"] and s["instructions"], what="the open dialog")
        self.shoot("import-instructions")

        # A new pack: installed into the keyboard folder, listed, and it can be chosen.
        self.installed("E2E Test Pack", "import-success", "import-running")
        self.assertTrue((self.custom("keyboard", "e2e-pack", "sound.wav")).is_file())
        self.assertTrue(self.log_has("⚒️ Installing soundpack ..."))
        self.assertTrue(self.log_has("🔄 Triggering soundpack cache refresh after import..."))
        self.assertIn("keyboard/e2e-pack", [p["id"] for p in self.call("packs.list")["result"]["soundpacks"]])

        # The same pack again: refused at the conflict check.
        self.failed_with("A sound pack with ID 'e2e-pack' already exists.\n"
                         "Please remove the existing sound pack and try again.", "import-already-exists")
        # Files that are no ZIP of a pack: refused at the check.
        state = self.run_import(lambda s: s["error"] is not None and s["enabled"], "the junk refusal")
        self.assertTrue(state["error"].startswith("Invalid file: Invalid ZIP file: "), state)
        self.shoot("import-invalid-file")
        state = self.run_import(lambda s: s["error"] is not None and s["enabled"], "the empty file refusal")
        self.assertTrue(state["error"].startswith("Invalid file: Invalid ZIP file: "), state)
        self.failed_with("'keyboard/eg-oreo' is the ID of a built-in sound pack, so the built-in one would hide the "
                         "pack you are importing.\nEdit the pack's config.json to use a different ID and try again.",
                         "import-built-in-id")
        # Too large once unpacked: refused at the install, nothing left behind.
        self.failed_with("The sound pack is too large once unpacked.", "import-too-large")
        self.assertFalse(self.custom("keyboard", "bomb-pack").exists())

        # A library pack, then its newer version updates it, then that version again is refused.
        self.installed("Library Pack")
        self.installed("Library Pack")
        self.assertEqual(json.loads(self.custom("keyboard", LIBRARY_ID, "config.json").read_text())["version"], 2)
        self.assertTrue(self.custom("keyboard", LIBRARY_ID, "extra.txt").is_file())
        self.failed_with("You already have version 2 of this sound pack, which is this one or newer.",
                         "import-up-to-date")

        # Cancelling the file choice brings the instructions back.
        self.click_button("Select file", DIALOG)
        wait_until(lambda: (s := self.dialog()) and s["instructions"] and s["enabled"], what="the cancelled choice")
        leftovers = [p.name for p in self.custom().iterdir() if p.name.startswith(".")]
        self.assertEqual(leftovers, [], "no staging folder is left")

        # The imported pack is listed on its tab and becomes the keyboard pack when picked.
        self.click_button("Close", DIALOG)
        row = "return [...document.querySelectorAll('[title=\"Use this sound pack\"]')].find(e => e.textContent.includes('E2E Test Pack'));"
        wait_until(lambda: self.driver.execute(row), what="the imported pack's row")
        self.driver.execute(row[len("return "):].rstrip(";") + ".click();")
        wait_until(lambda: self.config().get("keyboard_soundpack") == "keyboard/e2e-pack", what="the chosen pack")
        wait_until(lambda: self.log_has("E2E Test Pack"), what="the engine loading it")
        self.shoot("import-pack-in-use")


class MoodImportTest(ImportTest):
    answers = ("sound", "sound", "broken", "text", "")

    def make_files(self, folder):
        folder.mkdir()
        (folder / "Rain Loop.wav").write_bytes(wav_bytes(1.0))
        (folder / "broken.mp3").write_text("no sound in here")
        (folder / "notes.txt").write_bytes(wav_bytes())
        return {"sound": folder / "Rain Loop.wav", "broken": folder / "broken.mp3", "text": folder / "notes.txt"}

    def tiles(self):
        return self.driver.execute("return [...document.querySelectorAll('input.toggle.toggle-xs')]"
                                   ".map(t => ({name: t.getAttribute('aria-label'), on: t.checked}));")

    def add_sound(self):
        # Where a user finds it: below the tiles.
        self.driver.execute("[...document.querySelectorAll('button')].find(b => b.textContent.includes('your own sound'))"
                            ".scrollIntoView({block: 'center'});")
        self.click_button("Add your own sound")

    def toast(self, text):
        return wait_until(lambda: self.driver.execute(
            "return [...document.querySelectorAll('.toast .alert')].map(a => a.textContent).find(t => t.includes(arguments[0]));",
            text), what=f"the toast {text}")

    def dismiss_toasts(self):
        self.driver.execute("document.querySelectorAll('.toast .alert button[aria-label=\"Close\"]').forEach(b => b.click());")
        wait_until(lambda: not self.driver.execute("return document.querySelector('.toast .alert');"), what="no toast")

    def test_own_sounds_are_added_once_and_unusable_files_refused(self):
        self.open_tab("Mood")
        wait_until(lambda: len(self.tiles()) == 10, what="the built-in sounds")

        # A WAV of the user's: a new tile, switched on, copied and saved.
        self.add_sound()
        wait_until(lambda: any(t["name"] == "Rain Loop" for t in self.tiles()), what="the new tile")
        self.assertEqual(self.tiles()[-1], {"name": "Rain Loop", "on": True})
        wait_until(lambda: self.config().get("ambiance_custom_sounds"), what="the saved sound")
        custom = self.config()["ambiance_custom_sounds"]
        self.assertEqual([s["name"] for s in custom], ["Rain Loop"])
        stored = self.layout.app / "data" / "mood_sounds" / custom[0]["file_name"]
        self.assertEqual(stored.read_bytes(), self.files["sound"].read_bytes())
        self.assertIn(custom[0]["id"], self.config().get("ambiance_active_sounds", {}))
        wait_until(lambda: "Adding..." not in self.driver.execute("return document.body.innerText;"), what="the button back")
        self.shoot("mood-own-sound")

        # The same file again: one tile, and the page says so.
        self.add_sound()
        self.toast("This sound is already in your list.")
        self.assertEqual([t["name"] for t in self.tiles()].count("Rain Loop"), 1)
        self.shoot("mood-already-in-list")
        self.dismiss_toasts()

        # Files it cannot use: the import's own sentence, nothing added or kept.
        for text, shot in [("This file is not a sound Clackwave can play.", "mood-not-a-sound"),
                           ("Pick an MP3, WAV, OGG, FLAC or M4A file.", None)]:
            with self.subTest(text=text):
                self.add_sound()
                self.toast(text)
                wait_until(lambda: self.log_has(f"Failed to add a Mood sound: {text}"), what="the log line")
                if shot:
                    self.shoot(shot)
                self.dismiss_toasts()
        self.assertEqual(len(self.tiles()), 11)
        self.assertEqual(len(self.config()["ambiance_custom_sounds"]), 1)
        self.assertEqual(len(list((self.layout.app / "data" / "mood_sounds").iterdir())), 1)

        # A cancelled choice changes nothing.
        self.add_sound()
        self.assertEqual(len(self.tiles()), 11)


class InstallOrderTest(ImportTest):
    answers = ("good",)

    def make_files(self, folder):
        folder.mkdir()
        return {"good": pack_zip(folder / "good.zip", pack_config("order-pack", "Order Pack"))}

    def test_only_what_the_checks_decided_is_installed(self):
        chosen = self.call("files.choose", {"purpose": "pack_zip"})["result"]
        self.assertEqual(chosen["file_name"], "good.zip")
        token = chosen["token"]
        not_checked = "This ZIP file has not been checked. Select it again."
        not_planned = "Check this ZIP file for conflicts before installing it."
        steps = [
            ("packs.zipInstallPlan", {"token": token, "kind_hint": 0}, not_checked),
            ("packs.installZip", {"token": token, "kind_hint": 0, "mode": "install"}, not_planned),
            ("packs.checkZip", {"token": token}, {"pack_id": "order-pack"}),
            ("packs.zipInstallPlan", {"token": token, "kind_hint": 3},
             'The field "kind_hint" of packs.zipInstallPlan must be 0, 1 or 2.'),
            ("packs.zipInstallPlan", {"token": token, "kind_hint": 0}, {"mode": "install"}),
            ("packs.installZip", {"token": token, "kind_hint": 0, "mode": "update"}, not_planned),
            ("packs.installZip", {"token": token, "kind_hint": 1, "mode": "install"}, not_planned),
            ("packs.installZip", {"token": token, "kind_hint": 0, "mode": "replace"},
             'The field "mode" of packs.installZip must be "install" or "update".'),
            ("packs.installZip", {"token": token, "kind_hint": 0, "mode": "install"}, {"name": "Order Pack"}),
            # One install per check.
            ("packs.installZip", {"token": token, "kind_hint": 0, "mode": "install"}, not_planned),
        ]
        for method, params, expected in steps:
            with self.subTest(method=method, params=params):
                reply = self.call(method, params)
                if isinstance(expected, str):
                    self.assertEqual(reply, {"id": 990001, "ok": False, "error": expected})
                else:
                    self.assertEqual(reply, {"id": 990001, "ok": True, "result": expected})
        config = self.layout.root / "share" / "Clackwave" / "soundpacks" / "keyboard" / "order-pack" / "config.json"
        self.assertEqual(json.loads(config.read_text())["name"], "Order Pack")
        self.assertFalse(config.parents[2].joinpath("mouse", "order-pack").exists())


class TokenTest(WindowTest):
    def test_commands_act_only_on_chosen_files(self):
        for method, params, error in [
            ("packs.checkZip", {"token": "made-up"}, "This ZIP file is no longer selected. Select it again."),
            ("packs.zipInstallPlan", {"token": "/etc/passwd", "kind_hint": 0},
             "This ZIP file is no longer selected. Select it again."),
            ("packs.installZip", {"token": "", "kind_hint": 0, "mode": "update"},
             "This ZIP file is no longer selected. Select it again."),
            ("mood.importSound", {"token": "made-up"}, "This sound file is no longer chosen. Pick it again."),
        ]:
            with self.subTest(method=method):
                self.assertEqual(self.call(method, params), {"id": 990001, "ok": False, "error": error})


if __name__ == "__main__":
    unittest.main(verbosity=2)
