#!/usr/bin/env python3
"""End-to-end tests of the online library in the real window: pack and theme
links, given at start or handed over by a second launch, reach the page's
library dialogs; a pack is looked up, offered, downloaded, checked and
installed from a local library on 127.0.0.1; a pack whose archive does not
match its checksum is refused; a library theme is offered and put on.
Screenshots of each dialog state go to CW_ARTIFACTS.
"""
import hashlib
import io
import json
import subprocess
import sys
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import (  # noqa: E402
    ARTIFACTS, Layout, Library, PrivateBus, WAIT, WindowTest, pack_archive, pack_record, wait_until,
)
from support.local_http import LocalHttp, Trickle  # noqa: E402
from support.webdriver import Driver  # noqa: E402

GOOD_PACK = "kx-" + "0123456789abcdef" * 2
DAMAGED_PACK = "kx-" + "fedcba9876543210" * 2
THEME = "th-" + "00112233445566778899aabbccddeeff"




def theme_archive():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("theme.json", json.dumps({"format": 1, "name": "File's own name", "author": "File author",
                                                   "colors": {"built_in": "Dark"}}))
    return out.getvalue()






class LibraryTest(WindowTest):
    def setUp(self):
        self.library = Library()
        good = pack_archive(GOOD_PACK, "Library Test Pack")
        self.library.offer_pack(GOOD_PACK, pack_record(GOOD_PACK, "Library Test Pack", good), good)
        damaged = pack_archive(DAMAGED_PACK, "Damaged Pack")
        self.library.offer_pack(DAMAGED_PACK, pack_record(DAMAGED_PACK, "Damaged Pack", damaged,
                                                          checksum=hashlib.sha256(b"something else").hexdigest()),
                                damaged)
        theme = theme_archive()
        self.library.answers[f"/api/themes/{THEME}"] = {"theme": {
            "id": THEME, "name": "  Library   Night ", "author": None, "description": "From the\nlibrary",
            "colorsLabel": "Dark", "hasLogo": False, "hasBackground": False, "size": len(theme),
            "checksum": " " + hashlib.sha256(theme).hexdigest() + " "}}
        self.library.answers[f"/api/themes/{THEME}/download"] = theme

        self.layout = Layout()
        self.bus = PrivateBus(False)
        self.env = self.layout.environment(self.bus)
        self.env["CLACKWAVE_TEST_WEB_SERVICE_BASE"] = self.library.base
        self.driver = Driver(self.layout.root / "driver.log", env=self.env)
        # The pack link comes with the launch, before the page is up.
        self.driver.start(self.layout.executable, ["--automation", f"clackwave://install/{GOOD_PACK}"])
        self.wait_for_page()
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def tearDown(self):
        super().tearDown()
        self.library.close()

    def second_launch(self, link):
        second = subprocess.run([self.layout.executable, link], env=self.env, capture_output=True, text=True,
                                timeout=WAIT)
        self.assertEqual(second.returncode, 0, second.stderr)


    def click(self, label):
        clicked = self.driver.execute(
            "const b = [...document.querySelectorAll('.modal-open button')].find(b => b.textContent.trim() === arguments[0]);"
            "if (!b || b.disabled) return false; b.click(); return true;", label)
        self.assertTrue(clicked, f"no enabled button {label!r} in {self.dialog_text()!r}")

    def pack_ids(self):
        return [p["id"] for p in self.call("packs.list")["result"]["soundpacks"]]

    def downloads(self):
        folder = self.layout.app / "data" / "downloads"
        return sorted(p.name for p in folder.iterdir()) if folder.exists() else []

    def test_a_pack_link_installs_and_a_damaged_download_is_refused(self):
        offer = self.wait_for_dialog("Install sound pack", "Library Test Pack", "by Library Tester", "Install",
                                     shot="library-pack-offer.png")
        self.assertIn("Keyboard · Version 3 · ", offer)
        self.assertIn("Only install sound packs you trust.", offer)
        self.click("Install")
        done = self.wait_for_dialog("Sound pack installed", shot="library-pack-installed.png")
        self.assertIn("Installed Library Test Pack. Pick it on the Home page to hear it.", done)
        wait_until(lambda: f"keyboard/{GOOD_PACK}" in self.pack_ids(), what="the pack in the list")
        self.assertIsNotNone(next((self.layout.root / "share").rglob(f"keyboard/{GOOD_PACK}/sound.wav"), None),
                             "the pack's folder in the custom packs")
        self.assertEqual(self.downloads(), [], "the archive is deleted after the install")
        self.click("Close")
        wait_until(lambda: self.dialog_text() is None, what="the dialog to close")

        # A second launch hands a link over: the archive does not match the checksum.
        lookup = self.library.hold(f"/api/sound-packs/{DAMAGED_PACK}")
        self.second_launch(f"clackwave://install/{DAMAGED_PACK}")
        self.wait_for_dialog("Looking up the sound pack...", shot="library-pack-looking-up.png")
        # The request waits on a job thread: the page's other commands are answered meanwhile.
        self.assertTrue(self.call("config.get")["ok"])
        download = self.library.hold(f"/api/sound-packs/{DAMAGED_PACK}/download")
        lookup.set()
        self.wait_for_dialog("Damaged Pack", "Install")
        self.click("Install")
        self.wait_for_dialog("Installing...", shot="library-pack-installing.png")
        self.assertTrue(self.call("packs.list")["ok"])
        download.set()
        failed = self.wait_for_dialog("The downloaded sound pack is damaged. Try again.", shot="library-pack-damaged.png")
        self.assertIn("Install sound pack", failed)
        self.assertNotIn(f"keyboard/{DAMAGED_PACK}", self.pack_ids())
        self.assertEqual(self.downloads(), [], "the refused archive is deleted")
        # The install needs the lookup it follows: a command without one is refused.
        refused = self.call("library.installPack", {"pack_id": DAMAGED_PACK})
        self.assertEqual(refused["error"], "This sound pack is no longer offered. Open its link again.")

        # A link after a failure starts a new lookup; the pack is there already.
        self.second_launch(f"clackwave://install/{GOOD_PACK}/")
        up_to_date = self.wait_for_dialog("You already have version 3 of this pack.", shot="library-pack-up-to-date.png")
        self.assertIn("Library Test Pack", up_to_date)
        self.assertFalse(self.driver.execute(
            "return [...document.querySelectorAll('.modal-open button')].some(b => /^(Install|Update)$/.test(b.textContent.trim()));"))
        self.assertEqual(self.library.requests.count(f"/api/sound-packs/{GOOD_PACK}/download"), 1)

    def test_a_theme_link_offers_the_library_theme_and_puts_it_on(self):
        self.wait_for_dialog("Library Test Pack")
        self.click("Cancel")
        wait_until(lambda: self.dialog_text() is None, what="the pack dialog to close")

        download = self.library.hold(f"/api/themes/{THEME}/download")
        self.second_launch(f"clackwave://theme/{THEME}?from=web")
        self.wait_for_dialog("Downloading the theme...", shot="library-theme-downloading.png")
        download.set()
        offer = self.wait_for_dialog("Use this theme?", "Library Night", shot="library-theme-offer.png")
        self.assertIn("From the library", offer)
        self.assertNotIn("File's own name", offer)
        self.assertIn("File author", offer, "a record without an author keeps the file's")
        self.click("Use this theme")
        self.wait_for_dialog("Theme is on", shot="library-theme-on.png")
        wait_until(lambda: self.driver.execute("return document.querySelector('[data-theme]')?.getAttribute('data-theme');")
                   == "dark", what="the dark look")
        saved = json.loads((self.layout.app / "data" / "saved_themes.json").read_text())["themes"]
        library_themes = [t for t in saved if t.get("library_id") == THEME]
        self.assertEqual(len(library_themes), 1, saved)
        self.assertEqual(library_themes[0]["name"], "Library Night")
        self.assertEqual(library_themes[0]["library_checksum"],
                         hashlib.sha256(self.library.answers[f"/api/themes/{THEME}/download"]).hexdigest())

    def test_a_lookup_is_answered_while_four_downloads_trickle(self):
        slow = ["kx-" + f"{n:032x}" for n in range(1, 5)]
        for pack_id in slow:
            archive = pack_archive(pack_id, "Slow Pack")
            self.library.offer_pack(pack_id, pack_record(pack_id, "Slow Pack", archive), Trickle(archive, 4))
            self.assertTrue(self.call("library.lookupPack", {"pack_id": pack_id})["ok"])
        # Four installs, not waited for: each download sends 4 bytes a second.
        self.driver.execute("for (const id of arguments[0]) window.webkit.messageHandlers.bridge.postMessage("
                            "{id: 990010, method: 'library.installPack', params: {pack_id: id}}); return true;", slow)
        wait_until(lambda: self.library.trickling == 4, what="the four downloads to be under way")

        self.driver.execute("window.lookedUp = null; window.webkit.messageHandlers.bridge.postMessage(arguments[0])"
                            ".then(r => { window.lookedUp = typeof r === 'string' ? JSON.parse(r) : r; }); return true;",
                            {"id": 990011, "method": "library.lookupPack", "params": {"pack_id": DAMAGED_PACK}})
        reply = wait_until(lambda: self.driver.execute("return window.lookedUp;"),
                           what="the answer of a lookup while four downloads trickle")
        self.assertTrue(reply["ok"], reply)
        self.assertEqual(reply["result"]["pack"]["name"], "Damaged Pack")
        self.assertEqual(self.library.trickling, 4, "the downloads are still under way")

    def test_commands_check_their_identifiers(self):
        self.assertEqual(self.call("library.lookupPack", {"pack_id": THEME})["error"],
                         "This is not a sound pack of the library.")
        self.assertEqual(self.call("themes.lookupLibrary", {"theme_id": GOOD_PACK})["error"],
                         "This is not a theme of the library.")
        self.assertEqual(self.call("themes.downloadLibrary", {"theme_id": THEME})["error"],
                         "This theme is no longer offered. Open its link again.")
        missing = "th-" + "9" * 32
        self.assertEqual(self.call("themes.lookupLibrary", {"theme_id": missing})["error"],
                         "This theme is not in the library any more.")



class WithoutHttpModuleTest(WindowTest):
    """A copy whose HTTP module is gone: no client can be made, which is no
    network failure."""

    def setUp(self):
        self.library = Library()
        self.layout = Layout()
        (self.layout.app / "lib" / "clackwave" / "libclackwave-http.so").unlink()
        self.bus = PrivateBus(False)
        env = self.layout.environment(self.bus)
        env["CLACKWAVE_TEST_WEB_SERVICE_BASE"] = self.library.base
        self.driver = Driver(self.layout.root / "driver.log", env=env)
        self.driver.start(self.layout.executable, ["--automation"])
        self.wait_for_page()

    def tearDown(self):
        super().tearDown()
        self.library.close()

    def test_lookups_say_the_download_could_not_start(self):
        for method, params in (("library.lookupPack", {"pack_id": GOOD_PACK}),
                               ("themes.lookupLibrary", {"theme_id": THEME})):
            with self.subTest(method=method):
                error = self.call(method, params)["error"]
                self.assertRegex(error, r"^Could not start the download: the HTTP module is missing: .*libclackwave-http\.so")
        self.assertEqual(self.library.requests, [])

if __name__ == "__main__":
    unittest.main(verbosity=2)
