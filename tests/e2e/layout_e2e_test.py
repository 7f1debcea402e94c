#!/usr/bin/env python3
"""End-to-end checks of what only the real window's layout shows: long names
from outside (packs, saved themes, a user's own sounds) stay inside their rows
and dialogs at the window's smallest size, and a control that takes the focus
by Tab is not hidden under the dock. Screenshots go to CW_ARTIFACTS.
"""
import json
import struct
import sys
import unittest
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import (  # noqa: E402
    ARTIFACTS, DIALOG, ImportTest, WindowTest, pack_config, pack_zip, wait_until, wav_bytes,
)

# One word, as a pack or theme name may well be.
UNBROKEN = "Supercalifragilisticexpialidociouslyunbrokenpacknamewithoutanyspacesatall"
THEME_NAME = "Unbrokenthemenamethatgoesonandonwithoutanyspaceatallxxxxxxxxxxxx"
COLOURS_NAME = "Myverylongcoloursetnamewithoutspacesthatkeepsgoingandgoingforever"

# Whether the element `inner` (a script expression) lies inside the element
# `outer` from left to right, and `outer` shows no horizontal overflow; null
# while either is not on the page yet.
def inside_script(inner, outer):
    return f"""
let inner, outer;
try {{ inner = {inner}; outer = {outer}; }} catch {{ return null; }}
if (!inner || !outer) return null;
const a = inner.getBoundingClientRect(), b = outer.getBoundingClientRect();
return {{inside: a.left >= b.left - 1 && a.right <= b.right + 1,
        overflow: outer.scrollWidth - outer.clientWidth, inner: [a.left, a.right], outer: [b.left, b.right]}};
"""


KEYS = {"Tab": "\ue004", "Enter": "\ue007"}


class LayoutMixin:
    def smallest_window(self):
        self.driver.cmd("POST", "/window/rect", {"width": 470, "height": 600})
        wait_until(lambda: self.driver.execute("return [innerWidth, innerHeight];") == [470, 600], what="470 x 600")

    def press(self, name):
        key = KEYS[name]
        self.driver.cmd("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": [
            {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})
        self.driver.cmd("DELETE", "/actions")

    def assert_inside(self, inner, outer, what):
        placed = wait_until(lambda: self.driver.execute(inside_script(inner, outer)), what=what)
        self.assertTrue(placed["inside"] and placed["overflow"] <= 1, f"{what}: {placed}")

    def shoot(self, name):
        self.driver.execute_async("const done = arguments[arguments.length - 1];"
                                  "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        self.driver.screenshot(str(ARTIFACTS / f"{name}.png"))

    def open_tab(self, label):
        self.driver.execute("[...document.querySelectorAll('.dock button')]"
                            ".find(b => b.textContent.trim() === arguments[0]).click();", label)


def write_pack(folder, name):
    folder.mkdir(parents=True)
    (folder / "config.json").write_text(json.dumps(pack_config(None, name)))
    (folder / "sound.wav").write_bytes(wav_bytes())


def png(size):
    """A `size` px RGB PNG of a colour ramp."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(v for x in range(size) for v in (x * 255 // size, y * 255 // size, 128))
                    for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class LongNamesTest(LayoutMixin, WindowTest):
    def prepare(self, layout):
        custom = layout.root / "share" / "Clackwave" / "soundpacks" / "keyboard"
        write_pack(custom / "unbroken", UNBROKEN)
        write_pack(custom / "long-words", "The Extraordinarily Long Mechanical Keyboard Sound Pack Name With Many Words")
        layout.app.joinpath("data").mkdir(exist_ok=True)
        theme = {"id": "6f1c2a3b-0000-4000-8000-000000000001", "kind": "mine", "name": THEME_NAME,
                 "colors": {"built_in": "System"}, "logo": None, "background": None, "fingerprint": None,
                 "library_id": None, "library_checksum": None,
                 "created_at": "2026-01-01T00:00:00Z", "updated_at": "2026-01-01T00:00:00Z"}
        (layout.app / "data" / "saved_themes.json").write_text(json.dumps({"format": 1, "themes": [theme]}))
        colours = {"id": "abc123", "name": COLOURS_NAME, "description": "", "css": "--color-primary: #3b82f6;",
                   "created_at": "2026-01-01T00:00:00Z", "updated_at": "2026-01-01T00:00:00Z", "is_built_in": False}
        (layout.app / "data" / "themes.json").write_text(json.dumps(
            {"version": "1.0.0", "custom_themes": {"abc123": colours}, "last_updated": "2026-01-01T00:00:00Z"}))

    def row(self, name):
        return f"[...document.querySelectorAll('tbody tr')].find(r => r.innerText.includes('{name}'))"

    def test_long_names_stay_inside_rows_and_dialogs(self):
        self.smallest_window()
        self.open_tab("Sound packs")
        table = "document.querySelector('table').parentElement"
        # The table builds the rows in view: scroll until the pack's row is built.
        wait_until(lambda: self.driver.execute(f"const row = {self.row(UNBROKEN)}; if (!row) {table}.scrollTop += 60;"
                                               "return !!row;"), what="the pack's row")
        for name in (UNBROKEN, "Extraordinarily"):
            with self.subTest(row=name):
                self.assert_inside(f"{self.row(name)}.querySelector('button[title=\"Delete this soundpack\"]')", table,
                                   "the row's delete button in view")
        self.shoot("layout-pack-table-long-names")

        # Its delete question wraps the name inside the box.
        self.driver.execute(f"{self.row(UNBROKEN)}.querySelector('button[title=\"Delete this soundpack\"]').click();")
        box = "document.querySelector('dialog[open] .modal-box')"
        self.assert_inside(f"{box}.querySelector('.text-sm')", box, "the delete question")
        self.shoot("layout-delete-pack-long-name")
        self.driver.execute("document.querySelector('dialog[open]').close();")

        # In use and on the Home list: the selector and its list keep their width.
        self.driver.execute(f"{self.row(UNBROKEN)}.querySelector('button[title=\"Show on the Home list\"]').click();"
                            f"{self.row(UNBROKEN)}.querySelector('td').click();")
        wait_until(lambda: self.driver.execute(f"return {self.row(UNBROKEN)}.innerText.includes('In use');"),
                   what="the pack in use")
        self.open_tab("Home")
        selector = ("[...document.querySelectorAll('button.btn-soft.w-full')]"
                    f".find(b => b.innerText.includes('{UNBROKEN}'))")
        self.assert_inside(f"{selector}.querySelector(':scope > svg')", selector, "the selector's arrow")
        self.driver.execute(f"{selector}.click();")
        options = "document.querySelector('.overflow-y-auto.max-h-50')"
        self.assert_inside(f"[...{options}.querySelectorAll('button')].find(b => b.innerText.includes('{UNBROKEN}'))",
                           options, "the pack in the selector's list")
        self.shoot("layout-home-selector-long-name")

        # A saved theme's delete question.
        self.open_tab("Customize")
        trigger = f"document.querySelector('[aria-label=\"More for {THEME_NAME}\"]')"
        wait_until(lambda: self.driver.execute(f"return !!{trigger};"), what="the saved theme")
        self.driver.execute(f"{trigger}.focus();"
                            f"[...{trigger}.parentElement.querySelectorAll('a')].find(a => a.textContent.trim() === 'Delete').click();")
        box = "document.querySelector('.modal-open .modal-box')"
        self.assert_inside(f"{box}.querySelector('h3')", box, "the theme's delete question")
        self.shoot("layout-delete-theme-long-name")
        self.driver.execute("[...document.querySelectorAll('.modal-open button')].find(b => b.textContent.trim() === 'Cancel').click();")

        # A colour set of the user's keeps its menu in the window.
        self.driver.execute("[...document.querySelectorAll('.tab')].find(t => t.textContent.trim() === 'Colors')"
                            ".querySelector('input').click();")
        menu = f"document.querySelector('[aria-label=\"More for {COLOURS_NAME}\"]')"
        wait_until(lambda: self.driver.execute(f"return !!{menu};"), what="the colour set")
        self.driver.execute(f"{menu}.scrollIntoView({{block: 'center'}});")
        self.assert_inside(menu, f"{menu}.closest('.tab-content')", "the colour set's menu")
        self.shoot("layout-colour-set-long-name")


class LongImportTextsTest(LayoutMixin, ImportTest):
    answers = ("pack", "pack", "sound", "")
    pack_id = "pack" + "x" * 70
    sound = "A Very Long Recording Name Of The Rain On My Window During A Thunderstorm In Late Summer"

    def make_files(self, folder):
        folder.mkdir()
        (folder / f"{self.sound}.wav").write_bytes(wav_bytes(1.0))
        return {"pack": pack_zip(folder / "long.zip", pack_config(self.pack_id, f"Imported {UNBROKEN}")),
                "sound": folder / f"{self.sound}.wav"}

    def test_long_names_wrap_in_the_import_dialog_and_the_mood_tile(self):
        self.smallest_window()
        self.open_tab("Sound packs")
        self.driver.wait_for("return [...document.querySelectorAll('button')].some(b => b.textContent.trim() === 'Add');")
        self.click_button("Add")
        wait_until(lambda: self.driver.execute(f"return {DIALOG}.open;"), what="the import dialog")
        # The success text shows for two seconds: measure it when it appears.
        self.driver.execute(f"""
            window.__success_fit = null;
            const box = {DIALOG}.querySelector('.modal-box');
            const watch = new MutationObserver(() => {{
              const alert = box.querySelector('.alert-success');
              if (!alert || window.__success_fit) return;
              const a = alert.getBoundingClientRect(), b = box.getBoundingClientRect();
              window.__success_fit = {{inside: a.right <= b.right + 1, overflow: box.scrollWidth - box.clientWidth,
                                       text: alert.textContent}};
              watch.disconnect();
            }});
            watch.observe(box, {{subtree: true, childList: true, characterData: true}});""")
        self.click_button("Select file", DIALOG)
        fit = wait_until(lambda: self.driver.execute("return window.__success_fit;"), timeout=60, what="the success text")
        self.assertEqual(fit["text"], f"Successfully installed: Imported {UNBROKEN}")
        self.assertTrue(fit["inside"] and fit["overflow"] <= 1, fit)

        # The same pack again: the refusal names its long id inside the box.
        wait_until(lambda: self.driver.execute(f"return {DIALOG}.innerText.includes('To import a sound pack');"),
                   what="the instructions again")
        self.click_button("Select file", DIALOG)
        error = f"[...{DIALOG}.querySelectorAll('div')].find(e => e.classList.contains('bg-error/10'))"
        wait_until(lambda: self.driver.execute(f"return !!({error});"), timeout=60, what="the refusal")
        self.assertIn(self.pack_id, self.driver.execute(f"return {error}.textContent;"))
        self.assert_inside(error, f"{DIALOG}.querySelector('.modal-box')", "the refusal")
        self.shoot("layout-import-refusal-long-id")
        self.click_button("Close", DIALOG)

        # A sound of the user's own with a long name keeps its switch in its tile.
        self.open_tab("Mood")
        self.driver.wait_for("return [...document.querySelectorAll('button')].some(b => b.textContent.includes('your own sound'));")
        self.click_button("Add your own sound")
        # The name is the file's, cut to 60 characters.
        toggle = f"document.querySelector('input.toggle[aria-label=\"{self.sound[:60].rstrip()}\"]')"
        wait_until(lambda: self.driver.execute(f"return !!{toggle};"), what="the new tile")
        tile = f"{toggle}.closest('.rounded-box')"
        self.driver.execute(f"{tile}.scrollIntoView({{block: 'center'}});")
        self.assert_inside(toggle, tile, "the tile's switch")
        self.assert_inside(f"{tile}.querySelector('button[title=\"Remove this sound\"]')", tile, "the remove button")
        self.shoot("layout-mood-tile-long-name")


class FocusTest(LayoutMixin, WindowTest):
    def test_a_control_focused_by_tab_is_not_under_the_dock(self):
        self.open_tab("Settings")
        devices = "document.querySelector('input[aria-label=\"Devices\"]')"
        wait_until(lambda: self.driver.execute(f"return !!{devices};"), what="the Settings page")
        # The section after Devices starts where the dock lies in a page scrolled to the top.
        self.driver.execute(f"{devices}.focus();")
        self.press("Tab")
        focused = self.driver.execute("return document.activeElement.getAttribute('aria-label');")
        self.assertEqual(focused, "Updates")
        seen = self.driver.execute("""
            const e = document.activeElement, r = e.getBoundingClientRect();
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            return {covered: !!hit && !!hit.closest('.dock'), rect: [r.top, r.bottom],
                    dock: document.querySelector('.dock').getBoundingClientRect().top};""")
        self.assertFalse(seen["covered"], seen)
        self.assertLessEqual(seen["rect"][1], seen["dock"] + 1, seen)
        self.shoot("layout-focus-above-dock")


class LongPackTableTest(LayoutMixin, WindowTest):
    """500 installed packs: the table builds only the rows in view, yet Tab
    walks every row to the last one's buttons."""
    PACKS = 500

    def prepare(self, layout):
        custom = layout.root / "share" / "Clackwave" / "soundpacks" / "keyboard"
        icon = png(128)
        for i in range(self.PACKS):
            folder = custom / f"pack-{i:03}"
            write_pack(folder, f"Tab Test Pack {i:03}")
            config = json.loads((folder / "config.json").read_text())
            config["icon"] = "icon.png"
            (folder / "config.json").write_text(json.dumps(config))
            (folder / "icon.png").write_bytes(icon)

    def focused(self):
        return self.driver.execute("""
            const e = document.activeElement, row = e && e.closest('tr[aria-rowindex]');
            return {row: row ? Number(row.getAttribute('aria-rowindex')) : null, title: e && e.getAttribute('title'),
                    rows: Number(document.querySelector('table').getAttribute('aria-rowcount')),
                    built: document.querySelectorAll('tbody tr[aria-rowindex]').length};""")

    def tab(self, times):
        keys = [{"type": "keyDown", "value": KEYS["Tab"]}, {"type": "keyUp", "value": KEYS["Tab"]}] * times
        self.driver.cmd("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": keys}]})
        self.driver.cmd("DELETE", "/actions")

    def test_tab_reaches_the_last_rows_buttons(self):
        self.open_tab("Sound packs")
        wait_until(lambda: self.driver.execute("const t = document.querySelector('table');"
                                               "return !!t && Number(t.getAttribute('aria-rowcount')) >= 500;"),
                   what="the table of every pack")
        # The covers come at the size they are drawn.
        cover = "document.querySelector('tbody tr[aria-rowindex] img')"
        wait_until(lambda: self.driver.execute(f"return {cover}.complete && {cover}.naturalWidth > 0;"), what="a cover")
        self.assertIn(self.driver.execute(f"return {cover}.naturalWidth;"), (32, 64))
        self.assertRegex(self.driver.execute(f"return {cover}.currentSrc;"), r"\?size=(32|64)$")
        self.shoot("layout-pack-table-500")

        self.driver.execute("document.querySelector('tbody tr[aria-rowindex] td').focus();")
        start = self.focused()
        self.assertEqual(start["row"], 1)
        rows = start["rows"]
        seen = [start]
        # In steps that cannot pass the row before the last (a row has at
        # least two stops).
        while seen[-1]["row"] < rows - 1:
            self.tab(min(40, 2 * (rows - 1 - seen[-1]["row"])))
            seen.append(self.focused())
            # Every step stays in the table and goes on down; the page holds
            # only the rows in view and the focused one's.
            self.assertIsNotNone(seen[-1]["row"], seen[-2:])
            self.assertGreaterEqual(seen[-1]["row"], seen[-2]["row"], seen[-2:])
            self.assertLess(seen[-1]["built"], 60, seen[-1])
        while self.focused()["row"] != rows:
            self.tab(1)
        # The last row's stops one Tab at a time, until the focus leaves it.
        can_delete = self.driver.execute(
            "return !document.activeElement.closest('tr').querySelector('[title=\"Delete this soundpack\"]').disabled;")
        titles = []
        while (now := self.focused())["row"] == rows:
            titles.append(now["title"])
            self.tab(1)
        self.assertTrue({"Show on the Home list", "Remove from the Home list"} & set(titles), titles)
        self.assertEqual(titles[-1], "Delete this soundpack" if can_delete else "Open soundpack folder", titles)
        self.assertIn("Open soundpack folder", titles)
        self.shoot("layout-pack-table-last-row")


if __name__ == "__main__":
    unittest.main(verbosity=2)
