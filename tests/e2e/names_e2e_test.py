#!/usr/bin/env python3
"""End-to-end check of what a screen reader hears: on every page, in every
section and tab, each control of the real window has an accessible name as
WebKit computes it, and a control that shows only an icon is named by its
tooltip (the tooltip's words first; a name may add what the control acts on,
as in "More for Dark")."""
import json
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import WindowTest, wait_until  # noqa: E402

# The visible controls of the page, each with its text and its tooltip: the
# `data-tip` of the tooltip around it, or its own title.
CONTROLS = """
// What is drawn: closed sections and tabs hide their content, and what is
// not drawn is not in the accessibility tree either.
const shown = (e) => e.getClientRects().length > 0 && e.checkVisibility({contentVisibilityAuto: true, visibilityProperty: true});
return [...document.querySelectorAll('button, a[href], [role=button], input, select, textarea')]
  .filter(shown)
  .map((e) => ({element: e, html: e.outerHTML.slice(0, 160), text: e.innerText ? e.innerText.trim() : '',
                input: e.matches('input, select, textarea'),
                tip: e.closest('[data-tip]')?.getAttribute('data-tip') ?? e.getAttribute('title') ?? ''}));
"""


class NamesTest(WindowTest):
    def prepare(self, layout):
        # A colour set and a saved theme of the user's, so their menus are on the page.
        data = layout.app / "data"
        data.mkdir(exist_ok=True)
        stamp = "2026-01-01T00:00:00Z"
        colours = {"id": "abc123", "name": "Mine", "description": "", "css": "--color-primary: #3b82f6;",
                   "created_at": stamp, "updated_at": stamp, "is_built_in": False}
        (data / "themes.json").write_text(json.dumps(
            {"version": "1.0.0", "custom_themes": {"abc123": colours}, "last_updated": stamp}))
        theme = {"id": "6f1c2a3b-0000-4000-8000-000000000001", "kind": "mine", "name": "Evening",
                 "colors": {"built_in": "Dark"}, "logo": None, "background": None, "fingerprint": None,
                 "library_id": None, "library_checksum": None, "created_at": stamp, "updated_at": stamp}
        (data / "saved_themes.json").write_text(json.dumps({"format": 1, "themes": [theme]}))

    def name_of(self, element):
        return self.driver.cmd("GET", f"/element/{next(iter(element.values()))}/computedlabel")

    def audit(self, where):
        """Reads every visible control's name; returns how many were read."""
        wait_until(lambda: self.driver.execute("return document.getAnimations().every(a => a.playState !== 'running');"),
                   what="the end of the animations")
        controls = self.driver.execute(CONTROLS)
        self.assertTrue(controls, where)
        for control in controls:
            name = self.name_of(control["element"]).strip()
            with self.subTest(where=where, control=control["html"]):
                self.assertNotEqual(name, "", "no accessible name")
                if not control["input"] and control["text"] == "" and control["tip"]:
                    self.assertTrue(name.startswith(control["tip"]), f"named {name!r}, tooltip {control['tip']!r}")
        return len(controls)

    def click_text(self, selector, text):
        self.driver.execute("const e = [...document.querySelectorAll(arguments[0])]"
                            "  .find(e => e.textContent.trim() === arguments[1]); e.click();", selector, text)

    def open_tab(self, label):
        self.click_text(".dock button", label)
        wait_until(lambda: self.driver.execute("return document.querySelector('.dock .dock-active').textContent.trim();")
                   == label, what=label)

    def choose(self, label):
        """Picks a tab of the page's tab bar (Sound packs, Customize)."""
        self.driver.execute("[...document.querySelectorAll('label.tab')].find(t => t.textContent.trim() === arguments[0])"
                            ".querySelector('input').click();", label)

    def test_the_title_bar_buttons_are_named_as_their_tooltips(self):
        names = {}
        for tip in ("Minimize", "Hide to tray", "Quit"):
            button = self.driver.execute("return document.querySelector(`[data-tip='${arguments[0]}'] button`);", tip)
            names[tip] = self.name_of(button)
        self.assertEqual(names, {"Minimize": "Minimize", "Hide to tray": "Hide to tray", "Quit": "Quit"})

    def test_every_control_on_every_page_has_a_name(self):
        read = self.audit("Home")
        self.driver.execute("document.querySelector('button[aria-expanded]').click();")
        wait_until(lambda: self.driver.execute("return !!document.querySelector('button.btn-lg.btn-ghost');"),
                   what="the pack list")
        read += self.audit("Home, pack list open")

        self.open_tab("Sound packs")
        for tab in ("Keyboard", "Mouse", "Manage"):
            self.choose(tab)
            wait_until(lambda: self.driver.execute("return document.querySelectorAll('tbody tr, .btn-soft').length > 0;"),
                       what=tab)
            read += self.audit(f"Sound packs, {tab}")

        self.open_tab("Customize")
        for tab, shown in (("Themes", "[aria-label='More for Evening']"), ("Colors", "[aria-label='More for Mine']"),
                           ("Logo", "input.input"), ("Background", "input.input")):
            self.choose(tab)
            wait_until(lambda: self.driver.execute("return !!document.querySelector(arguments[0]);", shown), what=tab)
            read += self.audit(f"Customize, {tab}")
        # The background's image field, with its pick button.
        self.click_text("button.join-item", "Image")
        wait_until(lambda: self.driver.execute("return !!document.querySelector('input[placeholder=\"Paste an image link\"]');"),
                   what="the image field")
        read += self.audit("Customize, Background image")

        self.open_tab("Mood")
        wait_until(lambda: self.driver.execute("return !!document.querySelector('input.toggle.toggle-xs');"),
                   what="the mood sounds")
        read += self.audit("Mood")

        self.open_tab("Settings")
        for section in ("General", "Devices", "Updates", "Privacy", "App info", "Debug", "Danger zone"):
            self.driver.execute("const c = document.querySelector(`input[aria-label='${arguments[0]}']`);"
                                "if (!c.checked) c.click();", section)
            wait_until(lambda: self.driver.execute(
                "return document.querySelector(`input[aria-label='${arguments[0]}']`).checked;", section), what=section)
            read += self.audit(f"Settings, {section}")
        self.assertGreater(read, 100)


if __name__ == "__main__":
    unittest.main(verbosity=2)
