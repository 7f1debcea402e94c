// The on/off rows of the Settings page, in the order the page shows them.
import type { SwitchKey } from "../bridge/protocol";

export const APP_NAME = "Clackwave";

export interface SwitchRow {
  key: SwitchKey;
  title: string;
  description: string;
}

const row = (key: SwitchKey, title: string, description: string): SwitchRow => ({ key, title, description });

/** General section, rows 1 to 7; row 5 shows only while starting at login
 * and not hidden. */
export const GENERAL_ROWS: readonly SwitchRow[] = [
  row(
    "enable_volume_boost",
    "Volume boost (200% max)",
    "Allow volume sliders to go up to 200%. May cause audio distortion at high levels.",
  ),
  row(
    "mute_while_mic_in_use",
    "Mute while the microphone is in use",
    `${APP_NAME} goes quiet during calls and recordings, and comes back when your microphone is free.`,
  ),
  row(
    "mute_mood_with_sounds",
    "Mute Mood with your keyboard and mouse",
    "When you mute Clackwave from the tray, with Ctrl+Alt+M or during a call, the Mood sounds go quiet too.",
  ),
  row("auto_start", "Start at login", `Automatically start ${APP_NAME} when you log in`),
  row("start_minimized", "Start minimized to tray", "When starting at login, open minimized to the system tray"),
  row(
    "start_hidden",
    `Start hidden in the ${"tray"}`,
    `Every time ${APP_NAME} starts, it plays sounds in the background with its window hidden. Click the tray icon or open ${APP_NAME} again to show it.`,
  ),
  row("floating_dock", "Floating dock", "Show the bottom bar as a floating pill instead of a full-width bar."),
];

/** Devices section, row 8. */
export const ON_SCREEN_KEYBOARD_ROW = row(
  "play_on_screen_keyboard",
  "Play on-screen keyboards",
  "Also play keys typed on an on-screen keyboard or sent by apps like AutoHotkey. Leave it off if you type with Telex or another input method that corrects words as you type.",
);

/** Privacy section, row 9. */
export const TELEMETRY_ROW = row(
  "enable_telemetry",
  "Share anonymous usage stats",
  "Sends one anonymous ping when the app starts, containing only your OS and app version. Never your keystrokes or any personal data.",
);
