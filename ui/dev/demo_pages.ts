// The pages' states for the mock build ("?demo=<name>", scripts/screenshots.sh).
import type { MockBridge } from "../src/bridge/mock";
import { update_offer } from "../src/bridge/mock_records";

export interface PageDemo {
  /** Runs before the page reads its first snapshot. */
  before?: (bridge: MockBridge) => void;
  /** Runs once the page is up. */
  after?: (bridge: MockBridge) => void;
}

const click = (selector: string) => (document.querySelector(selector) as HTMLElement | null)?.click();
const open_section = (title: string) => click(`input[aria-label="${title}"]`);
const scroll_to_end = () => {
  const page = document.querySelector(".overflow-auto");
  if (page) page.scrollTop = page.scrollHeight;
};

export const next_frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
export const dock_button = (text: string) =>
  [...document.querySelectorAll<HTMLButtonElement>("button")].find((button) => button.textContent?.trim() === text);
const until = async (ready: () => boolean) => {
  while (!ready()) await next_frame();
};
export const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Frame intervals over `ms` milliseconds while `step` runs once per frame. */
export async function frames_while(ms: number, step: (elapsed: number) => void): Promise<number[]> {
  const intervals: number[] = [];
  const start = await next_frame();
  let last = start;
  for (;;) {
    const now = await next_frame();
    intervals.push(now - last);
    last = now;
    if (now - start >= ms) return intervals;
    step(now - start);
  }
}

/** The pages' figures for bench/ui_pages.sh: route switches, a 2 s slider
 * drag, and a full log ring followed and scrolled for 2 s. */
async function bench_pages(b: MockBridge): Promise<void> {
  // The yardstick: frames of this machine and engine with nothing to do.
  const idle_frames = await frames_while(1000, () => {});
  // And with one small element repainted every frame: what any change costs here.
  const dot = document.createElement("div");
  dot.style.cssText = "position: fixed; left: 0; top: 0; width: 4px; height: 4px;";
  document.body.append(dot);
  const repaint_frames = await frames_while(1000, (elapsed) => (dot.style.background = Math.floor(elapsed) % 2 ? "red" : "blue"));
  dot.remove();
  const routes: { route: string; render_ms: number; frame_ms: number }[] = [];
  for (const route of ["Sound packs", "Mood", "Settings", "Customize", "Home"]) {
    await next_frame();
    const start = performance.now();
    dock_button(route)?.click();
    void document.body.offsetHeight;
    const render_ms = performance.now() - start;
    const frame = await next_frame();
    routes.push({ route, render_ms, frame_ms: frame - start });
    await pause(200);
  }

  const slider = document.getElementById("keyboard-volume-slider") as HTMLInputElement;
  const counted = (method: string) => b.calls.filter((call) => call.method === method).length;
  const previews_before = counted("sound.previewVolume");
  const saves_before = counted("sound.saveVolume");
  let moves = 0;
  const drag_frames = await frames_while(2000, (elapsed) => {
    slider.value = (0.3 + (0.6 * elapsed) / 2000).toFixed(2);
    slider.dispatchEvent(new Event("input", { bubbles: true }));
    moves += 1;
  });
  const drag_engine = counted("sound.previewVolume") - previews_before;
  const saves_during = counted("sound.saveVolume") - saves_before;
  await pause(400);
  const drag_saves = counted("sound.saveVolume") - saves_before;

  b.records.log_ring.splice(0, b.records.log_ring.length, ...Array.from({ length: 2000 }, (_, i) => `[23:59:${String(i % 60).padStart(2, "0")}] 🎵 [AudioEngine] line ${i} of a full ring, long enough to wrap in the window once`));
  dock_button("Settings")?.click();
  await until(() => document.querySelector('input[aria-label="Debug"]') !== null);
  (document.querySelector('input[aria-label="Debug"]') as HTMLInputElement).click();
  await until(() => document.querySelectorAll(".mockup-code .whitespace-pre-wrap").length === 100);
  const box = document.querySelector<HTMLElement>(".mockup-code")!;
  let generation = b.records.snapshot.log_generation;
  let lines = 2000;
  let next_line_at = 0;
  const log_frames = await frames_while(2000, (elapsed) => {
    // A new line four times a second, the most the back end's pushes bring.
    if (elapsed >= next_line_at) {
      next_line_at += 250;
      b.records.log_ring.push(`[00:00:00] ✅ new line ${lines++}`);
      b.records.log_ring.shift();
      generation += 1;
      b.push("logGeneration", { generation });
    }
    // Up and down through the shown lines (the box is anchored at its end).
    box.scrollTop = -Math.abs(((elapsed / 4) % 1200) - 600);
  });
  (window as unknown as { __bench: unknown }).__bench = {
    idle_frames_ms: idle_frames,
    repaint_frames_ms: repaint_frames,
    routes,
    drag: { moves, engine: drag_engine, saves_during, saves: drag_saves, frames_ms: drag_frames },
    log: { kept: b.records.log_ring.length, shown: document.querySelectorAll(".mockup-code .whitespace-pre-wrap").length, frames_ms: log_frames },
  };
}

export const PAGE_DEMOS: Record<string, PageDemo> = {
  "bench-pages": { after: (b) => void bench_pages(b) },
  // The input worker's notice on Wayland without read access to /dev/input.
  "wayland-notice": {
    after: (b) =>
      b.push("notices", [
        {
          id: 1,
          message: "Keyboard and mouse sounds need read access to /dev/input on Wayland: add your user to the 'input' group and sign in again.",
          kind: "error",
          action: null,
        },
      ]),
  },
  "home-open": {
    before: (b) => (b.records.snapshot.config.config.pinned_soundpacks = ["keyboard/eg-oreo", "keyboard/cherry-blue"]),
    after: () => click("#soundpack-btn-Keyboard"),
  },
  "home-boost": {
    before: (b) => {
      const c = b.records.snapshot.config.config;
      c.enable_volume_boost = true;
      c.volume = 1.5;
      c.enable_mouse_sound = false;
      c.mouse_volume = 0.4;
      c.enable_sound = false;
    },
  },
  "settings-devices": {
    before: (b) => {
      // The choice is stored; the second device fails its test.
      b.override("devices.select", ({ id }) => b.change_config((c) => (c.selected_audio_device = id)));
      b.override("devices.test", ({ id }) => id !== b.records.devices[1]!.id);
    },
    after: (b) => {
      open_section("Devices");
      setTimeout(() => click(`input[name="audio-device"]:nth-of-type(1)`), 10);
      setTimeout(() => (document.querySelectorAll<HTMLInputElement>('input[name="audio-device"]')[2])?.click(), 20);
      void b;
    },
  },
  "settings-update": {
    before: (b) => {
      b.records.saved_offer = update_offer("3.6.0");
      b.records.snapshot.config.config.auto_update.last_check = Math.floor(Date.now() / 1000) - 7200;
    },
    after: () => open_section("Updates"),
  },
  "settings-update-failed": {
    before: (b) => {
      b.records.saved_offer = update_offer("3.6.0");
      b.records.snapshot.update.download = { state: "failed", version: "3.6.0", message: "The downloaded installer failed verification and was discarded." };
    },
    after: () => open_section("Updates"),
  },
  "settings-latest": {
    // The check finds nothing newer and is recorded in the settings.
    before: (b) =>
      b.override("updates.check", () => {
        b.push("config", b.change_config((c) => (c.auto_update.last_check = Math.floor(Date.now() / 1000))));
        return update_offer("3.5.11", false);
      }),
    after: () => {
      open_section("Updates");
      setTimeout(() => click(".collapse-content .btn-soft.btn-sm"), 20);
    },
  },
  "settings-debug": {
    before: (b) => {
      for (let i = 0; i < 40; i++) b.records.log_ring.push(`[23:02:${String(i).padStart(2, "0")}] 🎵 [AudioEngine] Played KeyA (press) in 2.1 ms`);
      b.override("log.export", { path: "/run/user/1000/clackwave/clackwave-logs/clackwave-log-20261226-231500.txt" });
    },
    after: () => {
      open_section("Debug");
      setTimeout(() => click(".mockup-code + div .btn"), 50);
      setTimeout(scroll_to_end, 300);
    },
  },
  "settings-danger": { after: () => open_section("Danger zone") },
  "mood-quiet": { before: (b) => (b.records.mood.muted_by_sound = true) },
  "mood-own": {
    before: (b) => {
      b.records.mood.sounds.push({ id: "custom-1", name: "My rain recording", description: "Your sound", icon: "music", is_custom: true });
      b.records.mood.active["custom-1"] = 0.35;
    },
    after: scroll_to_end,
  },
};
