// The pages' states for the mock build ("?demo=<name>", scripts/screenshots.sh).
import type { MockBridge } from "./mock";
import { update_offer } from "./mock_pages";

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

export const PAGE_DEMOS: Record<string, PageDemo> = {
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
    before: (b) => (b.state.config.config.pinned_soundpacks = ["keyboard/eg-oreo", "keyboard/cherry-blue"]),
    after: () => click("#soundpack-btn-Keyboard"),
  },
  "home-boost": {
    before: (b) => {
      const c = b.state.config.config;
      c.enable_volume_boost = true;
      c.volume = 1.5;
      c.enable_mouse_sound = false;
      c.mouse_volume = 0.4;
      c.enable_sound = false;
    },
  },
  "settings-devices": {
    before: (b) => b.pages.failing_devices.add(b.pages.devices[1]!.id),
    after: (b) => {
      open_section("Devices");
      setTimeout(() => click(`input[name="audio-device"]:nth-of-type(1)`), 10);
      setTimeout(() => (document.querySelectorAll<HTMLInputElement>('input[name="audio-device"]')[2])?.click(), 20);
      void b;
    },
  },
  "settings-update": {
    before: (b) => {
      b.pages.saved_offer = update_offer("3.6.0");
      b.state.config.config.auto_update.last_check = Math.floor(Date.now() / 1000) - 7200;
    },
    after: () => open_section("Updates"),
  },
  "settings-update-failed": {
    before: (b) => {
      b.pages.saved_offer = update_offer("3.6.0");
      b.state.update.download = { state: "failed", version: "3.6.0", message: "The downloaded installer failed verification and was discarded." };
    },
    after: () => open_section("Updates"),
  },
  "settings-latest": {
    after: () => {
      open_section("Updates");
      setTimeout(() => click(".collapse-content .btn-soft.btn-sm"), 20);
    },
  },
  "settings-debug": {
    before: (b) => {
      for (let i = 0; i < 40; i++) b.pages.ring.push(`[23:02:${String(i).padStart(2, "0")}] 🎵 [AudioEngine] Played KeyA (press) in 2.1 ms`);
    },
    after: () => {
      open_section("Debug");
      setTimeout(() => click(".mockup-code + div .btn"), 50);
      setTimeout(scroll_to_end, 300);
    },
  },
  "settings-danger": { after: () => open_section("Danger zone") },
  "mood-quiet": { before: (b) => (b.pages.mood.muted_by_sound = true) },
  "mood-own": {
    before: (b) => {
      b.pages.mood.sounds.push({ id: "custom-1", name: "My rain recording", description: "Your sound", icon: "music", is_custom: true });
      b.pages.mood.active["custom-1"] = 0.35;
    },
    after: scroll_to_end,
  },
};
