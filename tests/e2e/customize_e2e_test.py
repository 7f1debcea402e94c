#!/usr/bin/env python3
"""End-to-end tests of the Customize page in the real window with the real
back end: colours and themes put on, colours and the logo edited and undone,
saved themes renamed, copied and deleted (as saved_themes.json then holds
them), a theme shared to a file and imported into a fresh copy, a picture
from a file as the background. Screenshots of every tab go to CW_ARTIFACTS.
"""
import hashlib
import json
import os
import signal
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import ARTIFACTS, LAYOUT_COLOURS, Layout, PrivateBus, WindowTest, lightness, png, wait_until  # noqa: E402
from support.webdriver import Driver  # noqa: E402

MIDNIGHT_BASE = "oklch(24% 0.045 262)"

# The element of the first button, link or menu entry whose own text is the given text.
BY_TEXT = """
const [selector, text] = arguments;
return [...document.querySelectorAll(selector)].find(e => e.textContent.trim() === text) || null;
"""


class CustomizePage(WindowTest):
    """The program on its Customize page, and the ways of driving it."""

    # Lines the program's open and save dialogs answer with, in order.
    dialog_answers = []

    def setUp(self):
        self.layout = Layout()
        self.bus = PrivateBus(False)
        self.driver = self.start_program(self.layout, self.dialog_answers)
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def start_program(self, layout, answers):
        env = layout.environment(self.bus)
        answers_file = layout.root / "answers.txt"
        answers_file.write_text("".join(f"{line}\n" for line in answers))
        env["CLACKWAVE_TEST_DIALOG_ANSWERS"] = str(answers_file)
        driver = Driver(layout.root / "driver.log", env=env)
        driver.start(layout.executable, ["--automation"])
        self.driver = driver
        self.wait_for_page()
        self.click_text(".dock button", "Customize")
        self.driver.wait_for("return document.body.innerText.includes('Vibe it your way!');")
        return driver

    # --- driving the page ----------------------------------------------------

    def element(self, selector, text):
        return wait_until(lambda: self.driver.execute(BY_TEXT, selector, text), what=f"{selector} {text!r}")

    def click_text(self, selector, text):
        self.driver.execute("arguments[0].click();", self.element(selector, text))

    def tab(self, label):
        self.driver.execute("document.querySelector(`input[name='customize-tab'][aria-label='${arguments[0]}']`).click();",
                            label)
        wait_until(lambda: self.driver.execute(
            "return document.querySelector(`input[name='customize-tab'][aria-label='${arguments[0]}']`).checked;", label),
            what=f"the {label} tab")

    def card(self, name):
        return wait_until(lambda: self.driver.execute(
            "return [...document.querySelectorAll('button.card')].find(b => b.title === arguments[0]) || null;", name),
            what=f"the card {name!r}")

    def card_menu(self, name, entry):
        trigger = wait_until(lambda: self.driver.execute(
            "return document.querySelector(`[aria-label='More for ${arguments[0]}']`);", name), what=f"the menu of {name!r}")
        self.driver.execute("arguments[0].focus(); arguments[0].click();", trigger)
        item = wait_until(lambda: self.driver.execute(
            "const list = arguments[0].parentElement.querySelector('ul');"
            "return [...list.querySelectorAll('a')].find(a => a.textContent.trim() === arguments[1]) || null;",
            trigger, entry), what=f"{entry} in the menu of {name!r}")
        self.driver.execute("arguments[0].click();", item)

    def type_into(self, selector, text):
        field = self.driver.find(selector)
        self.driver.clear(field)
        self.driver.send_keys(field, text)

    def colours(self):
        return self.driver.execute(LAYOUT_COLOURS)

    def config(self, layout=None):
        return json.loads((layout or self.layout).config_file.read_text())

    def colour_sets(self, layout=None):
        path = (layout or self.layout).app / "data" / "themes.json"
        return list(json.loads(path.read_text())["custom_themes"].values())

    def saved_text(self):
        path = self.layout.app / "data" / "saved_themes.json"
        return path.read_text() if path.exists() else ""

    def saved_names(self):
        text = self.saved_text()
        return sorted(t["name"] for t in json.loads(text)["themes"]) if text else []

    def shot(self, name):
        # After two painted frames, so what changed is on screen.
        self.driver.execute_async("const done = arguments[arguments.length - 1];"
                                  "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
        wait_until(lambda: self.driver.execute(
            # Endless and scroll-driven ones (the modal's) never settle.
            "return document.getAnimations().every(a => a.playState !== 'running' || a.timeline !== document.timeline"
            " || a.effect.getComputedTiming().iterations === Infinity);"),
            what="the end of the animations: " + json.dumps(self.driver.execute(
                "return document.getAnimations().map(a => [a.animationName || a.transitionProperty, a.playState,"
                " a.effect.target && a.effect.target.className, a.effect.getComputedTiming().iterations]);")))
        self.driver.screenshot(str(ARTIFACTS / name))

    def toast_undo(self, message):
        self.driver.wait_for("return document.querySelector('.toast') && document.querySelector('.toast').innerText"
                             f".includes({json.dumps(message)});")
        self.click_text(".toast button", "Undo")



class CustomizeTest(CustomizePage):

    def test_ready_made_colours_and_a_starter_theme_put_on_and_undone(self):
        self.shot("customize-themes-default.png")
        self.assertTrue(self.driver.execute("return arguments[0].getAttribute('aria-pressed') === 'true';",
                                            self.card("Default")), "the Default card is on at first")
        before = self.colours()
        self.assertGreater(lightness(before["background"]), 0.8, before)

        self.tab("Colors")
        self.shot("customize-colors-system.png")
        self.click_text("button", "Dark")
        dark = wait_until(lambda: (c := self.colours()) and c["theme"] == "dark" and lightness(c["background"]) < 0.4 and c,
                          what="the dark colours")
        self.assertEqual(self.config()["theme"], {"BuiltIn": "Dark"})
        self.shot("customize-colors-dark.png")

        self.tab("Themes")
        self.driver.execute("arguments[0].click();", self.card("Midnight Blue"))
        midnight = wait_until(lambda: (c := self.colours()) and c["base"] == MIDNIGHT_BASE and c, what="Midnight Blue")
        self.assertTrue(midnight["theme"].startswith("custom-"), midnight)
        self.assertNotEqual(midnight["background"], dark["background"])
        wait_until(lambda: self.config().get("active_theme_id") == "starter:midnight-blue", what="the starter on")
        wait_until(lambda: self.driver.execute("return arguments[0].getAttribute('aria-pressed') === 'true';",
                                               self.card("Midnight Blue")), what="its card marked")
        self.shot("customize-themes-midnight-blue.png")
        # The dark look was left after an edit: it was kept as a theme of the user's own.
        wait_until(lambda: self.saved_names() == ["Default (my copy)"], what="the edited look saved")

        # The Default card, then the toast's Undo: Midnight Blue again.
        self.driver.execute("arguments[0].click();", self.card("Default"))
        wait_until(lambda: self.colours()["theme"] == "light", what="the Default look")
        self.toast_undo("Default look is on.")
        wait_until(lambda: self.colours()["base"] == MIDNIGHT_BASE, what="Midnight Blue after Undo")
        self.assertEqual(self.config()["active_theme_id"], "starter:midnight-blue")

    def test_two_colours_and_the_logo_edited_then_undone(self):
        self.tab("Colors")
        self.click_text("button", "New colors")
        self.type_into("textarea[aria-label='Color code (advanced)']",
                       "--color-base-100: #102030;\n--color-primary: #ff8800;\n")
        self.type_into(".modal-box input[aria-label='Name']", "Harbour")
        self.shot("customize-colors-editor.png")
        self.click_text(".modal-box button", "Save")
        edited = wait_until(lambda: (c := self.colours()) and c["base"] == "#102030" and c, what="the new colours on")
        self.assertEqual(edited["background"], "rgb(16, 32, 48)")
        themes_json = json.loads((self.layout.app / "data" / "themes.json").read_text())
        [entry] = themes_json["custom_themes"].values()
        self.assertEqual(entry["name"], "Harbour")
        self.assertEqual(entry["css"], "--color-base-100: #102030;\n--color-primary: #ff8800;")
        self.assertEqual(self.config()["theme"], {"Custom": entry["id"]})
        self.shot("customize-colors-harbour.png")

        self.tab("Logo")
        self.shot("customize-logo-off.png")
        self.type_into("input[aria-label='Border']", "#00ff00")
        self.driver.execute("document.querySelector(\"input[aria-label='Border']\").blur();")
        preview = wait_until(lambda: self.driver.execute(
            "const logo = [...document.querySelectorAll('.border-3')].find(e => e.textContent.trim() === 'Clackwave');"
            "const s = logo && getComputedStyle(logo);"
            "return s && s.borderTopColor === 'rgb(0, 255, 0)' && {border: s.borderTopColor, text: s.color};"),
            what="the preview's border")
        self.assertEqual(preview["text"], "rgb(255, 136, 0)", "the other rows start from the main colour")
        config = self.config()
        self.assertTrue(config["enable_logo_customization"])
        self.assertEqual(config["logo_customization"]["border_color"], "#00ff00")
        self.shot("customize-logo-edited.png")
        # The window's own logo, on Home.
        self.click_text(".dock button", "Home")
        logo = wait_until(lambda: self.driver.execute(
            "const logo = document.querySelector('.logo'); const s = logo && getComputedStyle(logo);"
            "return s && s.borderTopColor === 'rgb(0, 255, 0)' && s.color;"), what="the logo's border")
        self.assertEqual(logo, "rgb(255, 136, 0)")
        self.shot("customize-logo-on-home.png")
        self.click_text(".dock button", "Customize")
        wait_until(lambda: len(self.saved_names()) == 1, what="the edited look saved as a theme")

        # Putting the Default look on, then Undo, brings the whole edited look back.
        self.tab("Themes")
        self.driver.execute("arguments[0].click();", self.card("Default"))
        wait_until(lambda: self.colours()["theme"] == "light", what="the Default look")
        self.assertFalse(self.config()["enable_logo_customization"])
        self.toast_undo("Default look is on.")
        wait_until(lambda: self.colours()["base"] == "#102030", what="the edited colours after Undo")
        config = self.config()
        self.assertTrue(config["enable_logo_customization"])
        self.assertEqual(config["logo_customization"]["border_color"], "#00ff00")

    def test_the_default_colour_text_saved_and_a_colour_set_deleted(self):
        self.tab("Colors")
        self.click_text("button", "New colors")
        self.type_into(".modal-box input[aria-label='Name']", "Plain")
        self.click_text(".modal-box button", "Save")
        entry = wait_until(lambda: (sets := self.colour_sets()) and sets[0], what="the colour set")
        lines = entry["css"].split("\n")
        self.assertEqual(len(lines), 26, "every declaration of the starting text, no comments or blank lines")
        self.assertEqual(lines[0], "--color-base-100: oklch(98% 0.02 240);")
        self.assertEqual(lines[-1], "--noise: 0;")
        self.assertEqual(self.config()["theme"], {"Custom": entry["id"]})
        self.assertNotIn("Some lines were left out", self.driver.execute("return document.body.innerText;"))
        wait_until(lambda: self.config().get("active_theme_id"), what="the look kept as a theme")

        # The colours of the theme that is on cannot go.
        self.card_menu("Plain", "Delete")
        self.driver.wait_for("return document.body.innerText.includes("
                             "'These colors belong to the theme you are using. Pick other colors first, then delete them.');")
        self.click_text("button", "Dark")
        wait_until(lambda: self.config()["theme"] == {"BuiltIn": "Dark"}, what="other colours")
        self.card_menu("Plain", "Delete")
        self.driver.wait_for("return document.body.innerText.includes('Delete Plain?');")
        self.click_text(".modal-box button", "Delete")
        wait_until(lambda: self.colour_sets() == [], what="the set deleted")
        self.driver.wait_for("return document.body.innerText.includes('You have not made any colors yet');")
        self.assertEqual(self.config()["theme"], {"BuiltIn": "Dark"}, "colours not in use: the settings stay")

    def test_a_saved_theme_renamed_copied_and_deleted(self):
        self.tab("Colors")
        self.click_text("button", "Nord")
        wait_until(lambda: self.saved_names() == ["Default (my copy)"], what="the edit saved as a theme")
        self.tab("Themes")
        self.shot("customize-themes-mine.png")

        self.card_menu("Default (my copy)", "Rename")
        self.type_into(".modal-box input[aria-label='Name']", "  Cold   Night ")
        self.shot("customize-rename.png")
        self.click_text(".modal-box button", "Save")
        wait_until(lambda: self.saved_names() == ["Cold Night"], what="the new name stored")
        self.card("Cold Night")

        self.card_menu("Cold Night", "Duplicate")
        wait_until(lambda: self.saved_names() == ["Cold Night", "Cold Night (copy)"], what="the copy")
        self.card_menu("Midnight Blue", "Duplicate")
        wait_until(lambda: "Midnight Blue (copy)" in self.saved_names(), what="a starter's copy")

        self.card_menu("Cold Night (copy)", "Delete")
        self.driver.wait_for("return document.body.innerText.includes('Delete Cold Night (copy)?');")
        self.shot("customize-delete-question.png")
        self.click_text(".modal-box button", "Delete")
        wait_until(lambda: self.saved_names() == ["Cold Night", "Midnight Blue (copy)"], what="the copy deleted")
        themes = {t["name"]: t for t in json.loads(self.saved_text())["themes"]}
        self.assertEqual(themes["Cold Night"]["kind"], "mine")
        self.assertEqual(themes["Cold Night"]["colors"], {"built_in": "Nord"})
        self.assertEqual(themes["Midnight Blue (copy)"]["kind"], "mine")
        self.assertIn(MIDNIGHT_BASE, themes["Midnight Blue (copy)"]["colors"]["custom"]["css"])
        self.assertEqual(self.config()["active_theme_id"], themes["Cold Night"]["id"], "the theme on stays on")

        # Deleting the theme that is on puts the Default look on.
        self.card_menu("Cold Night", "Delete")
        self.click_text(".modal-box button", "Delete")
        wait_until(lambda: self.saved_names() == ["Midnight Blue (copy)"], what="the theme on deleted")
        wait_until(lambda: self.colours()["theme"] == "light", what="the Default look")
        self.assertIsNone(self.config()["active_theme_id"])

    def test_reset_to_defaults_puts_the_default_look_on(self):
        self.driver.execute("arguments[0].click();", self.card("Rainy Cafe"))
        wait_until(lambda: self.config().get("active_theme_id") == "starter:rainy-cafe", what="the starter on")
        self.click_text(".dock button", "Settings")
        self.click_text("button", "Reset to Defaults")
        wait_until(lambda: self.colours()["theme"] == "light", what="the Default look")
        config = self.config()
        self.assertEqual((config["theme"], config["active_theme_id"], config["enable_logo_customization"]),
                         ({"BuiltIn": "System"}, None, False))

    def test_the_bridge_refuses_what_the_page_cannot_mean(self):
        refusals = [
            ("look.setText", {"part": "logo", "field": "background_image", "value": "/etc/passwd"},
             "This value cannot be used."),
            ("look.setText", {"part": "title", "field": "x", "value": "red"}, 'There is no part of the look called "title".'),
            ("look.setFlag", {"part": "logo", "field": "use_image", "value": True}, 'There is no look setting "use_image".'),
            ("look.setColors", {"kind": "built_in", "id": "Sepia"}, 'There is no built-in theme "Sepia".'),
            ("themes.select", {"kind": "saved", "id": "nope"}, "This theme is gone. Pick another one."),
            ("colors.save", {"id": None, "name": " ", "css": "--color-primary: red;"}, "Give it a name first."),
            ("themes.rename", {"id": "x", "name": "\u0007"}, "Give it a name first."),
        ]
        for method, params, error in refusals:
            with self.subTest(method=method, params=params):
                self.assertEqual(self.call(method, params), {"id": 990001, "ok": False, "error": error})
        self.assertFalse(self.config().get("enable_logo_customization"), "nothing was changed")

    def test_the_background_colour_from_a_preset_and_typed_then_started_over(self):
        self.tab("Background")
        self.shot("customize-background-off.png")
        window_background = "return getComputedStyle(document.querySelector('[data-theme]')).backgroundColor;"
        # The theme's panel colour as the engine computes it.
        panel = self.driver.execute(
            "const root = document.querySelector('[data-theme]'); const probe = document.createElement('div');"
            "probe.style.backgroundColor = 'var(--color-base-200)'; root.appendChild(probe);"
            "const colour = getComputedStyle(probe).backgroundColor; probe.remove(); return colour;")
        self.assertNotEqual(panel, self.driver.execute(window_background))
        self.click_text("a", "Panel")
        wait_until(lambda: self.config()["enable_background_customization"], what="the background on")
        self.assertEqual(self.config()["background_customization"],
                         {"background_color": "var(--color-base-200)", "background_image": None, "use_image": False})
        wait_until(lambda: self.driver.execute(window_background) == panel, what="the panel colour behind the window")

        self.type_into("input[aria-label='Pick a color']", "#334455")
        self.driver.execute("document.querySelector(\"input[aria-label='Pick a color']\").blur();")
        wait_until(lambda: self.driver.execute(window_background) == "rgb(51, 68, 85)", what="the typed colour behind the window")
        self.assertEqual(self.config()["background_customization"]["background_color"], "#334455")
        self.shot("customize-background-colour.png")

        self.click_text("button", "Start over")
        wait_until(lambda: not self.config()["enable_background_customization"], what="the background started over")
        self.assertEqual(self.config()["background_customization"]["background_color"], "var(--color-base-100)")
        wait_until(lambda: self.driver.execute(window_background) != "rgb(51, 68, 85)", what="the theme's background again")


    def test_an_image_link_typed_key_by_key_is_taken_once_usable_and_a_plain_http_one_is_explained(self):
        self.tab("Background")
        self.click_text("button.join-item", "Image")
        field = "input[placeholder='Paste an image link']"
        wait_until(lambda: self.driver.execute(f"return !!document.querySelector(\"{field}\");"), what="the link field")
        # The back end's own word on the bare scheme that typing passes through.
        self.assertEqual(self.call("look.setText", {"part": "background", "field": "background_image", "value": "https://"}),
                         {"id": 990001, "ok": False, "error": "This value cannot be used."})
        link = "https://example.com/a.png"
        self.driver.send_keys(self.driver.find(field), link)
        wait_until(lambda: self.config()["background_customization"]["background_image"] == link, what="the typed link")
        self.assertIsNone(self.driver.execute("return document.querySelector('.toast .alert');"), "no refusal shown")

        message = ("return [...document.querySelectorAll('.text-error')].map(e => e.textContent)"
                   ".find(t => t.includes('https://')) || null;")
        self.type_into(field, "http://example.com/b.png")
        self.assertEqual(wait_until(lambda: self.driver.execute(message), what="the field's reason"),
                         "Only links that start with https:// can be used.")
        self.shot("customize-background-plain-http-link.png")
        # The plain link was not taken: the image is still the secure one.
        self.assertEqual(self.config()["background_customization"]["background_image"], link)
        self.assertIsNone(self.driver.execute("return document.querySelector('.toast .alert');"), "no refusal shown")


class SharedThemeTest(CustomizePage):
    """A look made on one copy, shared to a file, imported on a fresh copy."""

    def setUp(self):
        self.files = Path(os.environ.get("TMPDIR", "/tmp")) / f"cw-share-{os.getpid()}-{id(self)}"
        self.files.mkdir()
        self.picture = self.files / "Harbour at dusk.png"
        self.picture.write_bytes(png(24, 16, (30, 90, 160)))
        self.dialog_answers = [str(self.picture), str(self.files / "Harbour")]
        super().setUp()

    def tearDown(self):
        super().tearDown()
        for path in sorted(self.files.rglob("*"), reverse=True):
            path.unlink()
        self.files.rmdir()

    def look_of(self, layout):
        config = self.config(layout)
        [colours] = [c for c in self.colour_sets(layout) if {"Custom": c["id"]} == config["theme"]]
        image = config["background_customization"]["background_image"]
        stored = layout.root / "share" / "Clackwave" / "custom_images" / image.removeprefix("/custom-images/")
        return {"css": colours["css"], "logo": config["logo_customization"], "logo_on": config["enable_logo_customization"],
                "background_colour": config["background_customization"]["background_color"],
                "use_image": config["background_customization"]["use_image"],
                "image": hashlib.sha256(stored.read_bytes()).hexdigest()}

    def make_the_look(self):
        self.tab("Colors")
        self.click_text("button", "New colors")
        self.type_into("textarea[aria-label='Color code (advanced)']",
                       "color-scheme: dark;\n--color-base-100: #14202c;\n--color-base-200: #1b2a38;\n"
                       "--color-base-300: #243646;\n--color-base-content: #e8eef4;\n--color-primary: #f4a340;\n")
        self.type_into(".modal-box input[aria-label='Name']", "Harbour")
        self.click_text(".modal-box button", "Save")
        wait_until(lambda: self.colours()["base"] == "#14202c", what="the new colours")
        self.tab("Logo")
        self.type_into("input[aria-label='Border']", "#40c0f4")
        self.driver.execute("document.querySelector(\"input[aria-label='Border']\").blur();")
        wait_until(lambda: self.config()["logo_customization"]["border_color"] == "#40c0f4", what="the logo edit")

        # The background: a picture chosen in the (answered) file dialog.
        self.tab("Background")
        self.click_text("button", "Image")
        self.driver.execute("document.querySelector(\"button[aria-label='Pick an image']\").click();")
        image = wait_until(lambda: self.config()["background_customization"]["background_image"], what="the stored picture")
        self.assertRegex(image, r"^/custom-images/img-[0-9a-f]{32}\.png$")
        shown = wait_until(lambda: (b := self.driver.execute(
            "return getComputedStyle(document.querySelector('[data-theme]')).backgroundImage;")) and image in b and b,
            what="the picture behind the window")
        self.assertTrue(shown.startswith("url("), shown)
        self.shot("customize-background-image.png")

    def test_a_look_shared_and_imported_on_a_fresh_copy(self):
        self.make_the_look()
        wait_until(lambda: self.saved_names() == ["Default (my copy)"], what="the look saved as a theme")
        made = self.look_of(self.layout)
        self.assertEqual(made["image"], hashlib.sha256(self.picture.read_bytes()).hexdigest())

        # The row's Share: the save dialog answers "Harbour", the file gets its extension.
        self.click_text("button", "Share")
        self.driver.wait_for("return document.body.innerText.includes('Saved. Your friend can double-click the file to use it.');")
        shared = self.files / "Harbour.kxtheme"
        self.assertTrue(shared.exists())
        self.shot("customize-shared.png")

        # A second share to the same name is refused: the file exists.
        with open(self.layout.root / "answers.txt", "a") as answers:
            answers.write(f"{self.files / 'Harbour'}\n")
        self.tab("Themes")
        self.card_menu("Default (my copy)", "Share")
        self.driver.wait_for("return document.body.innerText.includes("
                             "'There is already a file called \"Harbour.kxtheme\". Share again and pick another name.');")

        # A fresh copy imports the file through the row's Import.
        self.driver.quit()
        if pid := self.layout.pid():
            os.kill(pid, signal.SIGTERM)
        first = self.layout
        fresh = self.layout = Layout()
        try:
            self.start_program(fresh, [str(shared)])
            self.click_text("button", "Import")
            self.element("button", "Use this theme")
            # The offer's miniature carries the picture (a small copy made by the back end).
            self.driver.execute_async("const done = arguments[arguments.length - 1];"
                                      "const img = document.querySelector('.modal-box img');"
                                      "img.decode().then(() => done(img.src.startsWith('data:image/')), () => done(false));")
            self.shot("customize-import-offer.png")
            self.click_text("button", "Use this theme")
            wait_until(lambda: self.colours()["base"] == "#14202c", what="the imported colours")
            self.shot("customize-imported.png")
            imported = self.look_of(fresh)
            self.assertEqual(imported, made)
            self.assertEqual(self.saved_names(), ["Default (my copy)"])
            self.assertEqual(json.loads(self.saved_text())["themes"][0]["kind"], "imported")
        finally:
            # tearDown ends the fresh copy; the first one goes here.
            first.remove()


if __name__ == "__main__":
    unittest.main(verbosity=2)
