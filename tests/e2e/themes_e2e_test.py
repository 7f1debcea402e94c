#!/usr/bin/env python3
"""End-to-end tests of themes in the real window: a theme file handed to the
program (as a launch argument, and by a second launch) reaches the page's
import dialog, is put on through the bridge, and the page's computed colours
follow; Undo puts the look back. Many second launches at once each hand their
link or theme file over exactly once. Screenshots go to CW_ARTIFACTS.
"""
import json
import subprocess
import time
import sys
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import ARTIFACTS, LAYOUT_COLOURS, Layout, PrivateBus, WAIT, WindowTest, lightness, wait_until  # noqa: E402
from support.webdriver import Driver  # noqa: E402

SOURCE = Path(__file__).resolve().parents[2]
STARTER = SOURCE / "assets" / "starter-themes" / "midnight-blue.json"


def theme_file(path, manifest):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("theme.json", json.dumps(manifest))
    return str(path)


class ThemeFileTest(WindowTest):
    def setUp(self):
        self.layout = Layout()
        self.night = theme_file(self.layout.root / "Night.kxtheme",
                                {"format": 1, "name": "Night Test", "colors": {"built_in": "Dark"}})
        self.starter = theme_file(self.layout.root / "Midnight.kxtheme", json.loads(STARTER.read_text()))
        self.bus = PrivateBus(False)
        self.driver = Driver(self.layout.root / "driver.log", env=self.layout.environment(self.bus))
        self.driver.start(self.layout.executable, ["--automation", self.night])
        self.wait_for_page()
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def colours(self):
        return self.driver.execute(LAYOUT_COLOURS)

    def use_offered_theme(self, name):
        self.driver.wait_for(f"return document.body.innerText.includes({json.dumps(name)})"
                             " && [...document.querySelectorAll('button')].some(b => b.textContent.trim() === 'Use this theme');")
        self.driver.execute("[...document.querySelectorAll('button')]"
                            ".find(b => b.textContent.trim() === 'Use this theme').click();")
        try:
            self.driver.wait_for("return [...document.querySelectorAll('button')].some(b => b.textContent.trim() === 'Undo');")
        except Exception:
            self.driver.screenshot(ARTIFACTS / "theme-put-on-failed.png")
            raise AssertionError("not put on; the page shows: " + self.driver.execute("return document.body.innerText;")
                                 + "\nlog:\n" + "\n".join(self.layout.output().splitlines()[-40:]))

    def shot(self, name):
        # After two painted frames, so the new colours are on screen.
        self.driver.execute_async("const done = arguments[arguments.length - 1];"
                                  "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
        self.driver.screenshot(ARTIFACTS / name)

    def saved_themes(self):
        return json.loads((self.layout.app / "data" / "saved_themes.json").read_text())["themes"]

    def test_a_built_in_and_a_starter_theme_are_put_on_and_undone(self):
        before = self.colours()
        self.assertIsNotNone(before)

        # The launch argument's file: built-in Dark colours.
        self.use_offered_theme("Night Test")
        self.assertGreater(lightness(before["background"]), 0.8, before)
        night = wait_until(lambda: (c := self.colours()) and c["theme"] == "dark" and lightness(c["background"]) < 0.4 and c,
                           what="the dark look")
        self.shot("theme-built-in-dark.png")
        self.assertEqual([t["name"] for t in self.saved_themes()], ["Night Test"])
        self.assertEqual(json.loads(self.layout.config_file.read_text())["theme"], {"BuiltIn": "Dark"})

        # A second launch hands the starter theme's file over.
        self.driver.execute("[...document.querySelectorAll('button')].find(b => b.textContent.trim() === 'Close')?.click();")
        second = subprocess.run([self.layout.executable, self.starter], env=self.layout.environment(self.bus),
                                capture_output=True, text=True, timeout=WAIT)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.use_offered_theme("Midnight Blue")
        midnight = wait_until(lambda: (c := self.colours()) and c["theme"].startswith("custom-") and c,
                              what="the starter's colours")
        self.assertEqual(midnight["base"], "oklch(24% 0.045 262)")
        self.assertLess(lightness(midnight["background"]), 0.4, midnight)
        self.assertNotEqual(midnight["background"], night["background"])
        self.shot("theme-starter-midnight-blue.png")
        themes_json = json.loads((self.layout.app / "data" / "themes.json").read_text())
        self.assertTrue(any("oklch(24% 0.045 262)" in entry["css"]
                            for entry in themes_json["custom_themes"].values()))
        self.assertEqual(sorted(t["name"] for t in self.saved_themes()), ["Midnight Blue", "Night Test"])

        # The dialog's Undo: the dark look again, in the page and in the settings.
        self.driver.execute("[...document.querySelectorAll('button')].find(b => b.textContent.trim() === 'Undo').click();")
        wait_until(lambda: self.colours()["theme"] == "dark", what="the look from before")
        wait_until(lambda: json.loads(self.layout.config_file.read_text())["theme"] == {"BuiltIn": "Dark"},
                   what="the settings from before")
        self.assertEqual(len(self.saved_themes()), 2, "undo keeps the imported themes")

    def test_offers_and_tokens_are_checked(self):
        self.assertEqual(self.call("themes.openFile", {"token": "made-up"}),
                         {"id": 990001, "ok": False, "error": "This theme is no longer offered. Open it again."})
        refused = self.call("themes.putOn", {"offer_id": 12345, "colors": True, "logo": True, "background": True})
        self.assertFalse(refused["ok"])
        self.assertEqual(refused["error"], "This theme is no longer offered. Open it again.")
        self.assertFalse(self.call("themes.putOn", {"offer_id": 1})["ok"])
        self.assertFalse(self.call("images.store", {"token": "/etc/passwd"})["ok"])


# Takes the hand-over pushes before the page's own listeners see them, so the
# dialogs stay idle while the test counts what arrived.
RECORD_HAND_OVERS = """
window.__handed = [];
const page = window.__clackwave_push;
window.__clackwave_push = (event, data) => {
  if (event === 'packLink' || event === 'themeLink' || event === 'themeFile') window.__handed.push([event, data]);
  else page(event, data);
};
return typeof page === 'function';
"""


class ParallelHandOverTest(WindowTest):
    LINKS = 50
    FILES = 50

    def test_every_parallel_second_launch_hands_over_exactly_once(self):
        self.assertTrue(self.driver.execute(RECORD_HAND_OVERS))
        packs = [f"kx-{n:032x}" for n in range(1, self.LINKS + 1)]
        files = [str(self.layout.root / f"parallel-{n}.kxtheme") for n in range(1, self.FILES + 1)]
        env = self.layout.environment(self.bus)
        launches = [subprocess.Popen([self.layout.executable, argument], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
                    for argument in [f"clackwave://install/{p}" for p in packs] + files]
        for launch in launches:
            _, err = launch.communicate(timeout=WAIT)
            self.assertEqual(launch.returncode, 0, err)
            self.assertIn("already running - raising its window instead", err)

        def handed():
            return self.driver.execute("return window.__handed;")
        try:
            wait_until(lambda: len(handed()) >= len(launches), what="every hand-over")
        except AssertionError:
            pass
        # Time for a late duplicate to show.
        time.sleep(1)
        arrived = handed()
        got_packs = sorted(data["pack_id"] for event, data in arrived if event == "packLink")
        tokens = [data["token"] for event, data in arrived if event == "themeFile"]
        summary = (f"{len(set(got_packs))}/{len(packs)} links ({len(got_packs)} pushes),"
                   f" {len(set(tokens))}/{len(files)} theme files ({len(tokens)} pushes)")
        print(summary, file=sys.stderr)
        self.assertEqual(len(arrived), len(launches), summary)
        self.assertEqual(got_packs, packs, summary)
        # Theme files reach the page as tokens, a new one for each file.
        self.assertEqual(len(set(tokens)), len(files), summary)


if __name__ == "__main__":
    unittest.main(verbosity=2)
