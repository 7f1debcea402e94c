#!/usr/bin/env python3
"""End-to-end test of the file dialogs in the real window: with the test
build's dialog answers, files.choose through the page's bridge hands out a
token and the file's name for a chosen path and null for a cancelled dialog,
and the token is what a later command acts on (images.store copies the picked
image into the store).
"""
import os
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import Layout, PrivateBus, WindowTest, png, wait_until  # noqa: E402
from support.webdriver import Driver  # noqa: E402


class FileDialogTest(WindowTest):
    def setUp(self):
        self.layout = Layout()
        files = self.layout.root / "files"
        files.mkdir()
        self.image = files / "Sunset Photo.PNG"
        self.image.write_bytes(png(3, 2, (200, 80, 20)))
        self.zip = files / "pack.zip"
        self.zip.write_bytes(b"PK\x05\x06" + b"\0" * 18)
        self.sound = os.fsencode(files) + b"/rain-\xff.ogg"
        answers = (os.fsencode(self.image) + b"\n" + b"\n" + os.fsencode(self.zip) + b"\n" + self.sound + b"\n")
        self.answers = self.layout.root / "answers.txt"
        self.answers.write_bytes(answers)
        self.bus = PrivateBus(False)
        env = self.layout.environment(self.bus)
        env["CLACKWAVE_TEST_DIALOG_ANSWERS"] = str(self.answers)
        self.driver = Driver(self.layout.root / "driver.log", env=env)
        self.driver.start(self.layout.executable, ["--automation"])
        self.wait_for_page()

    def choose(self, purpose):
        reply = self.call("files.choose", {"purpose": purpose})
        self.assertTrue(reply.get("ok"), reply)
        return reply["result"]

    def test_chosen_files_become_tokens_and_cancelled_ones_null(self):
        picked = self.choose("image")
        self.assertEqual(picked["file_name"], "Sunset Photo.PNG")
        self.assertIsInstance(picked["token"], str)
        self.assertNotIn(str(self.image), picked["token"], "the page never sees the path")

        self.assertIsNone(self.choose("image"), "an empty line is a cancelled dialog")

        archive = self.choose("pack_zip")
        self.assertEqual(archive["file_name"], "pack.zip")
        self.assertNotEqual(archive["token"], picked["token"])

        sound = self.choose("mood_sound")
        self.assertEqual(sound["file_name"], "", "a name that is not UTF-8 is not shown")
        self.assertIsInstance(sound["token"], str)

        self.assertIsNone(self.choose("image"), "past the last line every dialog is cancelled")

        # The image token still names the picked file (a cancelled dialog
        # issues nothing): the store copies its content.
        stored = self.call("images.store", {"token": picked["token"]})
        self.assertTrue(stored.get("ok"), stored)
        url = stored["result"]["url"]
        self.assertTrue(url.startswith("/custom-images/") and url.endswith(".png"), url)
        copies = [p for p in self.layout.root.rglob(url.rsplit("/", 1)[1]) if p.is_file()]
        self.assertEqual(len(copies), 1, copies)
        self.assertEqual(copies[0].read_bytes(), self.image.read_bytes())

        # A token of one purpose is no token of another.
        self.assertFalse(self.call("images.store", {"token": archive["token"]})["ok"])

    def test_an_unknown_purpose_is_refused(self):
        reply = self.call("files.choose", {"purpose": "anything"})
        self.assertEqual(reply, {"id": 990001, "ok": False, "error": 'There is no file purpose "anything".'})
        # Nothing was taken from the answers: the first dialog gets the first line.
        self.assertEqual(self.choose("image")["file_name"], "Sunset Photo.PNG")


class NativeDialogTest(WindowTest):
    """Without answers the desktop's dialog shows over the window."""

    START_CHOICE = ("window.__choice = undefined;"
                    "window.webkit.messageHandlers.bridge.postMessage({id: 990002, method: 'files.choose',"
                    " params: {purpose: arguments[0]}}).then(r => { window.__choice = r; });")

    def dialog_window(self, title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True, text=True)
        return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None

    def reply(self):
        return wait_until(lambda: self.driver.execute("return window.__choice;"), what="the reply of files.choose")

    def test_the_dialog_shows_and_its_cancel_answers_null(self):
        # (Typing a path into GTK's chooser loses keys while the machine is
        # busy; choosing is covered through the answers above.)
        self.driver.execute(self.START_CHOICE, "image")
        window = wait_until(lambda: self.dialog_window("Pick an image"), what="the dialog")
        self.assertIsNone(self.driver.execute("return window.__choice;"), "no answer while the dialog is open")
        # A busy machine can map the dialog before it takes keys: Escape is
        # sent again while the dialog is still there and nothing answered.
        def cancelled():
            choice = self.driver.execute("return window.__choice;")
            if choice is None and (shown := self.dialog_window("Pick an image")):
                subprocess.run(["xdotool", "windowfocus", "--sync", shown, "key", "Escape"], check=False)
            return choice
        self.assertIsNotNone(window)
        self.assertEqual(wait_until(cancelled, what="the reply of files.choose"), {"id": 990002, "ok": True, "result": None})


if __name__ == "__main__":
    unittest.main(verbosity=2)
