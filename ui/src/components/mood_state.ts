// The Mood page's copy of the mood state and the one save its volume moves share.
import type { AmbianceState } from "../bridge/protocol";
import { builtin_mood_sounds } from "../bridge/defaults";
import type { InterfaceState } from "../state/interface";
import { create_delayed_save, SAVE_PAUSE_MS } from "../utils/delayed_save";

/** What the page shows until the mood player's state arrives. */
export function default_ambiance(): AmbianceState {
  return {
    sounds: builtin_mood_sounds(),
    active: {},
    global_volume: 0.5,
    is_muted: false,
    is_playing: false,
    muted_by_sound: false,
  };
}

/** A 0..1 volume as the page writes it: percent cut toward zero, 0 for what is not a number. */
export function mood_percent(volume: number): number {
  const percent = Math.trunc(Math.fround(Math.fround(volume) * 100));
  if (Number.isNaN(percent)) return 0;
  return Math.max(-2147483648, Math.min(percent, 2147483647));
}

// Shared by the master and every sound's slider, and not tied to the page:
// the last move is saved even when the page is left at once.
const save_later = create_delayed_save(SAVE_PAUSE_MS);

/** Saves the mood settings once the volume moves pause. */
export function schedule_mood_save(state: InterfaceState): void {
  save_later(() => {
    state.bridge.call("mood.save", {}).catch((error: unknown) => console.warn("mood.save failed", error));
  });
}
