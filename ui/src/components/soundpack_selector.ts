// Putting a pack in use, shared by every place that lists packs.
import type { SoundpackType } from "../bridge/protocol";
import type { InterfaceState } from "../state/interface";
import { apply_config_update } from "../utils/config";

/** Writes the choice and the seen list, and has the engine load the pack
 * (a failed load is recorded in the pack's entry). `loading` is on while the
 * back end takes the choice. */
export async function select_soundpack(
  state: InterfaceState,
  soundpack_type: SoundpackType,
  id: string,
  set_message: (message: string) => void,
  set_loading: (loading: boolean) => void,
): Promise<void> {
  set_message("");
  set_loading(true);
  try {
    await apply_config_update(state, "packs.select", { kind: soundpack_type === "Mouse" ? "mouse" : "keyboard", id });
  } finally {
    set_loading(false);
  }
}
