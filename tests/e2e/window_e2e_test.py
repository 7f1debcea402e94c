#!/usr/bin/env python3
"""End-to-end tests of the real window: the staged program (built with the
test hooks) driven by Debian's WebKitWebDriver, with the real back end and
the real page. Each test runs the program from its own copy of the stage.

Environment (set by ctest): CW_STAGE_DIR, CW_SNI_WATCHER (the test tray
host), CW_ARTIFACTS (where screenshots go). DISPLAY and a sound server come
from scripts/test.sh.
"""
import json
import os
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support.webdriver import Driver, WebDriverError, poll  # noqa: E402
from support import ARTIFACTS, WAIT, WindowTest, process_running, wait_until  # noqa: E402


class PageTest(WindowTest):
    def test_dock_walks_the_five_routes(self):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        routes = [("Sound packs", "/soundpacks", "Soundpacks"), ("Customize", "/customize", "Customize"),
                  ("Mood", "/mood", "Mood"), ("Settings", "/settings", "Settings"), ("Home", "/", "Home")]
        for label, path, tab in routes:
            with self.subTest(route=path):
                self.open_tab(label)
                active = "return document.querySelector('.dock .dock-active').textContent.trim();"
                wait_until(lambda: self.driver.execute(active) == label, what=path)
                self.assertEqual(self.driver.execute("return document.querySelectorAll('.dock .dock-active').length;"), 1)
                wait_until(lambda: self.log_has(f"📍 Tab: {tab}"), what=f"the tab line of {tab}")
                name = "home" if path == "/" else path.strip("/")
                # The dock's marker slides over: shoot once it has settled.
                wait_until(lambda: self.driver.execute("return document.getAnimations().every(a => a.playState !== 'running');"),
                           what="the end of the animations")
                self.driver.screenshot(str(ARTIFACTS / f"route-{name}.png"))

    def test_the_config_context_line_is_written_once(self):
        # The page is up, so its first render has written the line.
        self.assertEqual(self.layout.output().count("🌍 Initializing global config context"), 1)

    def test_app_information_shows_the_running_copy(self):
        self.open_tab("Settings")
        wait_until(lambda: self.driver.execute("const c = document.querySelector('input[aria-label=\"App info\"]');"
                                               "if (c && !c.checked) c.click(); return !!c;"), what="the App info section")
        text = wait_until(lambda: self.driver.execute(
            "const t = document.body.innerText; return t.includes('Executable:') && t;"), what="the app info")
        self.assertIn(f"Executable: {self.layout.executable}", text)
        self.assertIn("OS: linux", text)
        info = self.call("app.info")["result"]
        self.assertEqual(info["executable_path"], self.layout.executable)
        self.assertEqual(info["data_dir"], str(self.layout.app / "data"))
        self.assertTrue(info["data_dir_exists"])
        self.assertEqual(info["arch"], os.uname().machine)
        self.assertIn(info["working_dir"], text)
        # "Open app directory" hands the working folder to the file manager.
        self.driver.execute("for (const b of document.querySelectorAll('button'))"
                            "  if (b.textContent.trim() === 'Open app directory') b.click();")
        wait_until(lambda: self.layout.opened.exists()
                   and info["working_dir"] in self.layout.opened.read_text().splitlines(), what="the opened folder")

    def test_the_log_export_and_a_pack_folder_go_to_the_file_manager(self):
        def opened():
            return self.layout.opened.read_text().splitlines() if self.layout.opened.exists() else []
        exported = self.call("log.export")
        self.assertTrue(exported["ok"], exported)
        path = exported["result"]["path"]
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
        wait_until(lambda: path in opened(), what="the exported log handed to the file manager")
        pack = self.call("packs.list")["result"]["soundpacks"][0]["id"]
        self.assertTrue(self.call("packs.openFolder", {"id": pack})["ok"])
        wait_until(lambda: any(line.endswith(pack) for line in opened()), what="the pack's folder")
        self.assertFalse(self.call("packs.openFolder", {"id": "../../etc"})["ok"])

    def test_the_logo_shows_a_key_press(self):
        reply = self.call("settings.setSwitch", {"key": "play_on_screen_keyboard", "value": True})
        self.assertTrue(reply["ok"], reply)
        self.assertTrue(reply["result"]["config"]["play_on_screen_keyboard"])
        wait_until(lambda: self.log_has("Raw Input registered"), what="the input worker")
        logo = "return !!document.querySelector('.logo-pressed');"
        self.assertFalse(self.driver.execute(logo))
        subprocess.run(["xdotool", "keydown", "a"], check=True)
        try:
            wait_until(lambda: self.driver.execute(logo), what="the pressed logo")
        finally:
            subprocess.run(["xdotool", "keyup", "a"], check=True)
        wait_until(lambda: not self.driver.execute(logo), what="the released logo")

    def test_bad_bridge_calls_get_errors_and_change_nothing(self):
        before = self.layout.config_file.read_bytes()
        cases = [
            ({"id": 1, "method": "files.delete", "params": {}}, 'Clackwave has no command "files.delete".'),
            ({"id": 2, "method": "settings.setSwitch", "params": {"key": "auto_start"}},
             'The command settings.setSwitch needs the field "value".'),
            ({"id": 3, "method": "settings.setSwitch", "params": {"key": "auto_start", "value": True, "x": 1}},
             'The command settings.setSwitch does not take the field "x".'),
            ({"id": 4, "method": "settings.setSwitch", "params": {"key": "auto_start", "value": "yes"}},
             'The field "value" of settings.setSwitch must be a boolean.'),
            ({"id": 5, "method": "settings.setSwitch", "params": {"key": "volume", "value": True}},
             'There is no setting "volume" to switch.'),
            ({"id": 6, "method": "log.write", "params": {"level": "info", "text": "x" * (10 << 20)}},
             "The request is too large."),
        ]
        for request, error in cases:
            with self.subTest(error=error):
                reply = self.call(None, raw=request)
                self.assertFalse(reply["ok"], reply)
                self.assertEqual(reply["error"], error)
        self.assertEqual(self.layout.config_file.read_bytes(), before)
        self.assertFalse((self.layout.root / "config" / "autostart").exists())
        # Still answering.
        self.assertTrue(self.call("config.get")["ok"])

    def test_the_page_cannot_leave_its_origin(self):
        # A script navigation, a new window and a frame of another site.
        self.driver.execute("location.href = 'https://example.org/';")
        self.driver.execute("window.open('https://example.org/');")
        self.driver.execute(
            "const f = document.createElement('iframe'); f.id = 'foreign'; f.src = 'https://example.org/';"
            "document.body.appendChild(f);")
        wait_until(lambda: self.log_has("Navigation refused: https://example.org/"), what="the refusal")
        self.assertEqual(self.driver.url(), "app://main/")
        self.assertEqual(self.driver.execute("return document.getElementById('foreign').contentWindow.location.href;"),
                         "about:blank")
        # A link the user follows to an allowed host goes to the browser.
        self.driver.execute(
            "const a = document.createElement('a'); a.id = 'out'; a.textContent = 'repository';"
            "a.href = 'https://github.com/quillbright/clackwave'; a.style = 'position:fixed;top:200px;left:20px;z-index:99999';"
            "document.body.appendChild(a);")
        self.driver.click(self.driver.find("#out"))
        wait_until(lambda: self.layout.opened.exists()
                   and "https://github.com/quillbright/clackwave" in self.layout.opened.read_text(), what="the link")
        self.assertEqual(self.driver.url(), "app://main/")

    def test_resources_stay_inside_and_carry_the_policy(self):
        load = ("const done = arguments[arguments.length - 1]; const i = new Image();"
                "i.onload = () => done('loaded'); i.onerror = () => done('refused'); i.src = arguments[0];")
        self.assertEqual(self.driver.execute_async(load, "/soundpack-images/keyboard/eg-oreo/icon.png"), "loaded")
        self.assertEqual(self.driver.execute_async(load, "/icon.ico"), "loaded")
        for path in ["/soundpack-images/keyboard/eg-oreo/..%2f..%2f..%2fdata%2fconfig.json",
                     "/%2e%2e/data/config.json", "/custom-images/..%5c..%5cconfig.json",
                     "/soundpack-images/keyboard/eg-oreo/config.json"]:
            with self.subTest(path=path):
                self.assertEqual(self.driver.execute_async(load, path), "refused")
        # The policy holds: no inline script, no eval, no fetch.
        self.driver.execute("const s = document.createElement('script'); s.textContent = 'window.ran = 1;';"
                            "document.body.appendChild(s);")
        self.assertIsNone(self.driver.execute("return window.ran === undefined ? null : window.ran;"))
        self.assertEqual(self.driver.execute("try { eval('1'); return 'ran'; } catch (e) { return e.name; }"),
                         "EvalError")
        fetched = self.driver.execute_async("const done = arguments[arguments.length - 1];"
                                            "fetch('/index.html').then(() => done('fetched'), () => done('blocked'));")
        self.assertEqual(fetched, "blocked")

    def test_sigterm_ends_the_program(self):
        pid = self.layout.pid()
        self.assertIsNotNone(pid)
        os.kill(pid, signal.SIGTERM)
        wait_until(lambda: self.layout.pid() is None, what="the end of the program")


class CommandsTest(WindowTest):
    """The pages' commands on the real back end, seen in config.json."""

    def shoot(self, name):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        wait_until(lambda: self.driver.execute("return document.getAnimations().every(a => a.playState !== 'running');"),
                   what="the end of the animations")
        # Two frames later what changed is painted.
        self.driver.execute_async("const done = arguments[arguments.length - 1];"
                                  "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
        self.driver.screenshot(str(ARTIFACTS / f"page-{name}.png"))

    def test_a_pack_picked_on_home_becomes_the_sound_pack(self):
        before = self.config()["keyboard_soundpack"]
        self.driver.execute("document.querySelector('button[aria-expanded]').click();")
        options = "return [...document.querySelectorAll('button.btn-lg.btn-ghost')].map(b => b.textContent);"
        wait_until(lambda: self.driver.execute(options), what="the pack list")
        self.shoot("home-pack-list")
        picked = self.driver.execute("const b = document.querySelector('button.btn-lg.btn-ghost');"
                                     "b.click(); return b.querySelector('.font-medium').textContent;")
        wait_until(lambda: self.config().get("keyboard_soundpack") not in (None, before), what="the new pack")
        chosen = self.config()["keyboard_soundpack"]
        packs = self.call("packs.list")["result"]["soundpacks"]
        self.assertEqual([p["name"] for p in packs if p["id"] == chosen], [picked])
        self.assertIn(chosen, self.config()["soundpacks_seen"])
        wait_until(lambda: self.log_has(picked), what="the engine loading the pack")

    def test_a_slider_move_is_heard_at_once_and_saved_when_it_settles(self):
        self.assertEqual(self.config()["volume"], 1.0)
        # Four moves in one go, as a drag sends them: a busy machine can take longer than the
        # save's 150 ms between two separate WebDriver calls.
        self.driver.execute("const s = document.getElementById('keyboard-volume-slider');"
                            "for (const value of arguments[0]) {"
                            "  s.value = value; s.dispatchEvent(new Event('input', {bubbles: true})); }",
                            ["0.9", "0.8", "0.7", "0.6"])
        held = self.config().get("volume")
        wait_until(lambda: abs(self.config().get("volume", 1) - 0.6) < 1e-6, what="the saved volume")
        # While the slider moved, nothing was written.
        self.assertEqual(held, 1.0)
        # A preview alone writes nothing; refusals change nothing either.
        before = self.layout.config_file.read_bytes()
        self.assertTrue(self.call("sound.previewVolume", {"kind": "mouse", "volume": 0.3})["ok"])
        for volume, error in [(2.5, "The volume must be between 0 and 2."),
                              (-1, "The volume must be between 0 and 2.")]:
            reply = self.call("sound.saveVolume", {"kind": "mouse", "volume": volume})
            self.assertEqual(reply.get("error"), error)
        self.assertEqual(self.layout.config_file.read_bytes(), before)
        self.shoot("home")

    def test_a_settings_switch_writes_its_setting(self):
        self.open_tab("Settings")

        self.assertFalse(self.config()["floating_dock"])
        self.driver.execute("for (const l of document.querySelectorAll('label'))"
                            "  if (l.textContent.startsWith('Floating dock')) l.querySelector('input').click();")
        wait_until(lambda: self.config().get("floating_dock") is True, what="the saved switch")
        self.shoot("settings")

    def test_reset_to_defaults_sets_back_only_the_sound_and_start_up(self):
        # The mouse volume is kept but, with the boost going off, no higher than 100 %.
        for method, params in [("settings.setSwitch", {"key": "enable_volume_boost", "value": True}),
                               ("sound.saveVolume", {"kind": "keyboard", "volume": 1.8}),
                               ("sound.saveVolume", {"kind": "mouse", "volume": 1.5}),
                               ("sound.setEnabled", {"value": False}),
                               ("settings.setSwitch", {"key": "auto_start", "value": True}),
                               ("settings.setSwitch", {"key": "start_hidden", "value": True})]:
            self.assertTrue(self.call(method, params)["ok"], method)
        self.assertTrue((self.layout.root / "config" / "autostart" / "clackwave.desktop").exists())
        reply = self.call("settings.resetDefaults")
        self.assertTrue(reply["ok"], reply)
        config = self.config()
        self.assertEqual(reply["result"]["config"]["volume"], 1.0)
        self.assertEqual((config["volume"], config["mouse_volume"], config["enable_volume_boost"], config["enable_sound"],
                          config["auto_start"], config["start_hidden"]), (1.0, 1.0, False, True, False, True))
        self.assertFalse((self.layout.root / "config" / "autostart" / "clackwave.desktop").exists())

    def test_the_boost_going_off_brings_each_volume_above_100_percent_back_to_it(self):
        for keyboard, mouse, kept in [(1.7, 0.8, (1.0, 0.8)), (0.5, 1.5, (0.5, 1.0))]:
            for method, params in [("settings.setSwitch", {"key": "enable_volume_boost", "value": True}),
                                   ("sound.saveVolume", {"kind": "keyboard", "volume": keyboard}),
                                   ("sound.saveVolume", {"kind": "mouse", "volume": mouse})]:
                self.assertTrue(self.call(method, params)["ok"], method)
            reply = self.call("settings.setSwitch", {"key": "enable_volume_boost", "value": False})
            self.assertTrue(reply["ok"], reply)
            answered = reply["result"]["config"]
            self.assertFalse(answered["enable_volume_boost"])
            for volumes in (answered, self.config()):
                for got, want in zip((volumes["volume"], volumes["mouse_volume"]), kept):
                    self.assertAlmostEqual(got, want, places=6)

    def test_the_manager_links_to_the_website(self):
        self.open_tab("Sound packs")
        self.driver.execute("for (const l of document.querySelectorAll('label.tab'))"
                            "  if (l.textContent.trim() === 'Manage') l.querySelector('input').click();")
        href = wait_until(lambda: self.driver.execute(
            "const a = [...document.querySelectorAll('a')].find(a => a.textContent.includes('Browse sound packs'));"
            "return a && a.getAttribute('href');"), what="the website link")
        self.assertEqual(href, "https://clackwave.app/sound-packs"
                               "?utm_source=clackwave&utm_medium=app&utm_campaign=soundpack_manager")
        # This build names no sound-pack editor: its link is there, disabled and going nowhere.
        self.assertIsNone(self.call("app.webAddresses")["result"]["pack_editor"])
        editor = self.driver.execute(
            "const a = [...document.querySelectorAll('a')].find(a => a.textContent.includes('Open Editor'));"
            "return [a.className, a.getAttribute('href')];")
        self.assertEqual(editor, ["btn btn-soft btn-sm btn-disabled", None])

    def test_the_sound_packs_page_lists_the_built_in_packs(self):
        listed = self.call("packs.list")["result"]
        builtin = sorted(p.parent.name + "/" + p.name for p in (self.layout.app / "soundpacks").glob("*/*")
                         if p.is_dir())
        self.assertTrue(builtin)
        self.assertEqual(sorted(listed["default_pins"]), builtin)
        keyboard = [p["name"] for p in listed["soundpacks"] if p["id"].startswith("keyboard/")]
        self.open_tab("Sound packs")
        wait_until(lambda: all(name in self.driver.execute("return document.body.innerText;") for name in keyboard),
                   what="every built-in keyboard pack listed")
        self.shoot("soundpacks")

    def test_the_device_list_follows_a_device_that_comes_and_goes(self):
        self.open_tab("Settings")
        wait_until(lambda: self.driver.execute("const c = document.querySelector('input[aria-label=\"Devices\"]');"
                                               "if (c && !c.checked) c.click(); return !!c;"), what="the Devices section")
        rows = ("return [...document.querySelectorAll('input[name=\"audio-device\"]')]"
                ".map(r => r.closest('label').innerText);")
        wait_until(lambda: len(self.driver.execute(rows)) > 1, what="the device rows")
        name = f"E2E-Speaker-{os.getpid()}"

        def listed():
            return any(name in row for row in self.driver.execute(rows))

        self.assertFalse(listed())
        module = subprocess.run(["pactl", "load-module", "module-null-sink", f"sink_name=e2e_{os.getpid()}",
                                 f"sink_properties=device.description={name}"],
                                check=True, capture_output=True, text=True).stdout.strip()
        try:
            wait_until(listed, what="the new device in the list")
            self.shoot("settings-devices")
        finally:
            subprocess.run(["pactl", "unload-module", module], check=True)
        wait_until(lambda: not listed(), what="the device gone from the list")
        # Without a refresh by the user: the back end told the page.
        self.assertFalse(self.log_has("User clicked refresh"))

    def test_the_mood_page_switches_a_sound_on(self):
        self.open_tab("Mood")
        first = "return document.querySelector('input.toggle.toggle-xs');"
        wait_until(lambda: self.driver.execute(first), what="the mood sounds")
        name = self.driver.execute("const t = document.querySelector('input.toggle.toggle-xs');"
                                   "t.click(); return t.getAttribute('aria-label');")
        sounds = {s["name"]: s["id"] for s in self.call("mood.state")["result"]["sounds"]}
        wait_until(lambda: sounds[name] in self.config().get("ambiance_active_sounds", {}), what="the saved sound")
        self.assertTrue(self.call("mood.state")["result"]["active"][sounds[name]] > 0)
        self.shoot("mood")


class NoticeTest(WindowTest):
    def prepare(self, layout):
        # Damaged saved themes: set aside at start, with a notice that shows the copy.
        (layout.app / "data").mkdir(exist_ok=True)
        (layout.app / "data" / "saved_themes.json").write_text("{ not json")

    def opened(self):
        return self.layout.opened.read_text().splitlines() if self.layout.opened.exists() else []

    def test_show_file_reveals_the_copy_the_notice_names(self):
        toast = ("return [...document.querySelectorAll('.alert')].map(a => a.innerText)"
                 ".find(t => t.includes('Your saved themes were damaged'));")
        message = wait_until(lambda: self.driver.execute(toast), what="the notice's toast")
        kept = message.split("A copy was kept at ", 1)[1].split("\n")[0].rstrip(".")
        self.assertTrue(Path(kept).is_file(), kept)
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        self.driver.execute_async("const done = arguments[arguments.length - 1]; document.fonts.ready.then(() =>"
                                  " requestAnimationFrame(() => requestAnimationFrame(() => done(true))));")
        self.driver.screenshot(str(ARTIFACTS / "toast-show-file.png"))

        click = ("for (const a of document.querySelectorAll('.alert'))"
                 "  if (a.innerText.includes('Your saved themes were damaged'))"
                 "    for (const b of a.querySelectorAll('button')) if (b.textContent.trim() === 'Show file') b.click();")
        self.driver.execute(click)
        wait_until(lambda: self.opened() == [kept], what="the copy handed to the file manager")
        # Twice asked, twice shown; the toast stays.
        self.driver.execute(click)
        wait_until(lambda: self.opened() == [kept, kept], what="the second showing")
        self.assertTrue(self.driver.execute(toast))

        # The page can name only notices it was given, and never a path.
        for params in [{"id": 123456789}, {"id": -1}, {"id": 1.5}]:
            with self.subTest(params=params):
                reply = self.call("notices.showFile", params)
                self.assertEqual(reply.get("error"), "This notice has no file to show.", reply)
        self.assertFalse(self.call("notices.showFile", {"id": 1, "path": "/etc/passwd"})["ok"])
        self.assertEqual(self.opened(), [kept, kept])


class TitleBarTest(WindowTest):
    tray = True

    def setUp(self):
        super().setUp()
        self.assertTrue(self.bus.next_item().startswith("org.kde.StatusNotifierItem-"))

    def click_title_button(self, tip):
        self.driver.execute("document.querySelector(`[data-tip='${arguments[0]}'] button`).click();", tip)

    def visibility(self):
        return self.driver.execute("return document.visibilityState;")

    def test_hide_to_tray_then_a_second_launch_brings_it_back(self):
        self.assertEqual(self.visibility(), "visible")
        self.click_title_button("Hide to tray")
        wait_until(lambda: self.visibility() == "hidden", what="the hidden window")
        self.assertTrue(self.log_has("🔽 Window minimized to system tray"))
        wait_until(lambda: self.log_has("🔽 Window hidden from internal action"), what="the controller")
        second = subprocess.run([self.layout.executable], env=self.layout.environment(self.bus),
                                capture_output=True, text=True, timeout=WAIT)
        self.assertEqual(second.returncode, 0)
        self.assertIn("already running - raising its window instead", second.stderr)
        wait_until(lambda: self.visibility() == "visible", what="the raised window")

    def test_the_app_information_shows_a_settings_file_removed_while_the_window_was_away(self):
        PageTest.open_tab(self, "Settings")
        row = ("const c = document.querySelector('input[aria-label=\"App info\"]'); if (c && !c.checked) c.click();"
               "const r = [...document.querySelectorAll('.break-all')].find(e => e.textContent.endsWith('config.json'));"
               "return r ? (r.querySelector('svg') ? 'checked' : 'missing') : null;")
        wait_until(lambda: self.driver.execute(row) == "checked", what="the settings file's row")
        self.click_title_button("Hide to tray")
        wait_until(lambda: self.visibility() == "hidden", what="the hidden window")
        self.layout.config_file.unlink()
        subprocess.run([self.layout.executable], env=self.layout.environment(self.bus), check=True,
                       capture_output=True, timeout=WAIT)
        wait_until(lambda: self.visibility() == "visible", what="the raised window")
        wait_until(lambda: self.driver.execute(row) == "missing", what="the row without its check")

    def test_close_ends_the_program(self):
        pid = self.layout.pid()
        try:
            self.click_title_button("Quit")
        except WebDriverError:
            pass  # the window may be gone before the click's answer
        wait_until(lambda: self.layout.pid() is None, what="the end of the program")
        # The lock goes before the process has finished exiting: wait for the
        # exit itself (a zombie left for the driver to reap has ended too).
        wait_until(lambda: not process_running(pid), what="the process to exit")


class HiddenTypingTest(WindowTest):
    """Keys typed while the window is hidden in the tray cost the page nothing:
    no key state is pushed, and on show the page gets the current one."""

    tray = True
    environment = {"CLACKWAVE_TRACE": "1"}

    def setUp(self):
        super().setUp()
        self.assertTrue(self.bus.next_item().startswith("org.kde.StatusNotifierItem-"))

    def record_pushes(self):
        # The back end calls window.__clackwave_push by name for every push:
        # a wrapper put in its place sees each one.
        self.driver.execute(
            "const page = window.__clackwave_push; window.__cw_pushes = [];"
            "window.__clackwave_push = (event, data) => {"
            "  window.__cw_pushes.push([event, JSON.stringify(data), document.visibilityState]);"
            "  return page(event, data); };")

    def key_pushes(self):
        pushes = self.driver.execute("return window.__cw_pushes;")
        return [(json.loads(data), shown) for event, data, shown in pushes if event == "keyState"]

    def stamps(self, stage):
        """How many stamps of one stage the trace's detail file holds."""
        marker = "detail log: "
        line = next(l for l in self.layout.output().splitlines() if marker in l)
        path = line.split(marker, 1)[1].strip()
        return sum(1 for l in Path(path).read_text().splitlines() if l.split("\t")[1:2] == [stage])

    def logo_pressed(self):
        return self.driver.execute("return !!document.querySelector('.logo-pressed');")

    def test_keys_typed_while_hidden_push_nothing_and_the_logo_shows_the_state_on_show(self):
        reply = self.call("settings.setSwitch", {"key": "play_on_screen_keyboard", "value": True})
        self.assertTrue(reply["ok"], reply)
        wait_until(lambda: self.log_has("Raw Input registered"), what="the input worker")
        self.record_pushes()
        # Shown, a key reaches the logo.
        subprocess.run(["xdotool", "key", "a"], check=True)
        wait_until(lambda: [state for state, _ in self.key_pushes()][-1:] == [{"last_key": "KeyA", "pressed": False}],
                   what="the key state of a key typed while shown")

        TitleBarTest.click_title_button(self, "Hide to tray")
        wait_until(lambda: self.driver.execute("return document.visibilityState;") == "hidden", what="the hidden window")
        self.driver.execute("window.__cw_pushes.length = 0;")
        handled, written = self.stamps("ui_event"), self.stamps("ui_write")
        keys = list("sdfghjkl") * 3
        try:
            subprocess.run(["xdotool", "key", "--delay", "30", *keys], check=True)
            subprocess.run(["xdotool", "keydown", "w"], check=True)
            # The engine handled every press and release, and told the interface.
            wait_until(lambda: self.stamps("ui_event") >= handled + 2 * len(keys) + 1, what="the engine's replies")
            time.sleep(1)  # room for a push that should not come
            self.assertEqual(self.key_pushes(), [])
            self.assertEqual(self.stamps("ui_write"), written)
            self.assertFalse(self.logo_pressed())

            # Shown again while W is held: the logo shows it, from one push.
            second = subprocess.run([self.layout.executable], env=self.layout.environment(self.bus),
                                    capture_output=True, text=True, timeout=WAIT)
            self.assertEqual(second.returncode, 0)
            wait_until(self.logo_pressed, what="the pressed logo after the show")
            self.assertEqual([state for state, _ in self.key_pushes()], [{"last_key": "KeyW", "pressed": True}])
        finally:
            subprocess.run(["xdotool", "keyup", "w"], check=True)
        wait_until(lambda: not self.logo_pressed(), what="the released logo")


if __name__ == "__main__":
    unittest.main(verbosity=2)
