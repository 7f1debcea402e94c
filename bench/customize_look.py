#!/usr/bin/env python3
"""The measuring half of bench/customize_look.sh (it sets up the display)."""
import json
import os
import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from support import Layout, PrivateBus, wait_until  # noqa: E402
from support.webdriver import Driver  # noqa: E402

EDITS = int(os.environ.get("EDITS", "40"))

# One edit: `start` does it, `changed` tells when the window shows it. Times
# from just before the edit to the first mutation after which `changed`
# holds, and to the frame after that mutation; frame intervals measured
# alongside.
MEASURE = """
const done = arguments[arguments.length - 1];
const start = () => { %s };
const changed = () => { %s };
const observer = new MutationObserver(() => {
  if (seen !== null || !changed()) return;
  seen = performance.now();
  requestAnimationFrame((frame) => { observer.disconnect(); done({applied: seen - t0, frame: frame - t0}); });
});
let seen = null;
observer.observe(document, {subtree: true, attributes: true, childList: true, characterData: true});
const t0 = performance.now();
start();
"""

FRAMES = """
const done = arguments[arguments.length - 1];
const times = [];
const step = (t) => { times.push(t); if (times.length < 61) requestAnimationFrame(step); else done(times); };
requestAnimationFrame(step);
"""

CLICK_ITEM = """
const name = %s;
[...document.querySelectorAll('button')].find(b => b.textContent.trim() === name).click();
"""
ITEM_ON = """
return getComputedStyle(document.querySelector('[data-theme]')).getPropertyValue('--color-base-100').trim() !== %s;
"""

# The back end's share: the command's round trip alone (the page does not
# apply these replies; the window's look is measured above).
ROUND_TRIP = """
const done = arguments[arguments.length - 1];
const t0 = performance.now();
window.webkit.messageHandlers.bridge.postMessage({id: 990000 + arguments[0], method: "look.setColors",
  params: {kind: "built_in", id: arguments[1]}}).then(() => done(performance.now() - t0));
"""

TYPE_BORDER = """
const input = document.querySelector("input[aria-label='Border']");
input.value = %s;
input.dispatchEvent(new InputEvent('input', {bubbles: true}));
"""
BORDER_ON = """
const logo = [...document.querySelectorAll('.border-3')].find(e => e.textContent.trim() === 'Clackwave');
return getComputedStyle(logo).borderTopColor === %s;
"""


def figures(name, samples):
    applied = sorted(s["applied"] for s in samples)
    frame = sorted(s["frame"] for s in samples)
    within = sum(1 for s in samples if s["frame"] <= 1000 / 60 + 0.5)
    print(f"{name}: {len(samples)} edits; shown on the page after median {statistics.median(applied):.1f} ms "
          f"(worst {applied[-1]:.1f}); next frame after median {statistics.median(frame):.1f} ms "
          f"(p95 {frame[int(len(frame) * 0.95)]:.1f}, worst {frame[-1]:.1f}); {within}/{len(samples)} within one "
          f"60 Hz frame (16.7 ms)")


def main():
    layout = Layout()
    bus = PrivateBus(False)
    driver = Driver(layout.root / "driver.log", env=layout.environment(bus))
    try:
        driver.start(layout.executable, ["--automation"])
        driver.wait_for("return document.body && document.body.innerText.includes('v3.5.11');")
        driver.execute("[...document.querySelectorAll('.dock button')].find(b => b.textContent.trim() === 'Customize').click();")
        driver.wait_for("return document.body.innerText.includes('Vibe it your way!');")
        frames = driver.execute_async(FRAMES)
        gaps = sorted(b - a for a, b in zip(frames, frames[1:]))
        print(f"idle frames: median {statistics.median(gaps):.1f} ms, worst {gaps[-1]:.1f} ms")

        driver.execute("document.querySelector(\"input[name='customize-tab'][aria-label='Colors']\").click();")
        driver.wait_for("return [...document.querySelectorAll('button')].some(b => b.textContent.trim() === 'Nord');")
        samples = []
        names = ["Dark", "Nord", "Cupcake", "Dracula"]
        for i in range(EDITS):
            name = names[i % len(names)]
            base = driver.execute("return getComputedStyle(document.querySelector('[data-theme]'))"
                                  ".getPropertyValue('--color-base-100').trim();")
            samples.append(driver.execute_async(MEASURE % (CLICK_ITEM % json.dumps(name), ITEM_ON % json.dumps(base))))
        figures("ready-made colours clicked", samples)
        trips = sorted(driver.execute_async(ROUND_TRIP, i, names[i % len(names)]) for i in range(EDITS))
        print(f"look.setColors round trip (settings saved, look save noted): median {statistics.median(trips):.1f} ms, "
              f"worst {trips[-1]:.1f} ms")

        driver.execute("document.querySelector(\"input[name='customize-tab'][aria-label='Logo']\").click();")
        driver.wait_for("return !!document.querySelector(\"input[aria-label='Border']\");")
        samples = []
        for i in range(EDITS):
            red = 16 + (i * 5) % 200
            colour = f"#{red:02x}8040"
            computed = json.dumps(f"rgb({red}, 128, 64)")
            samples.append(driver.execute_async(MEASURE % (TYPE_BORDER % json.dumps(colour), BORDER_ON % computed)))
        figures("logo border typed", samples)
        wait_until(lambda: (layout.app / "data" / "saved_themes.json").exists(), what="the look saved after the edits")
    finally:
        driver.quit()
        pid = layout.pid()
        if pid:
            os.kill(pid, 15)
        bus.close()
        layout.remove()


if __name__ == "__main__":
    main()
