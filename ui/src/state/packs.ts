// The pack cache as the pages see it: read again whenever the refresh
// counter moves, and the one way to rescan it.
import { createResource, type Resource } from "solid-js";
import type { PackList } from "../bridge/protocol";

const NO_PACKS: PackList = { soundpacks: [], count: { keyboard: 0, mouse: 0 }, last_scan: 0, default_pins: [] };
import { apply_push, use_interface } from "./interface";

/** The pack cache, read again on every change of the refresh counter. */
export function use_pack_list(): Resource<PackList> {
  const state = use_interface();
  // An unreadable cache lists nothing rather than breaking the page; the
  // back end logs why.
  const [list] = createResource(state.refresh, () =>
    state.bridge.call("packs.list", {}).catch((error: unknown) => {
      console.warn("packs.list failed", error);
      return NO_PACKS;
    }),
  );
  return list;
}

/** The cache-refresh callback: rescans the pack folders and raises the
 * counter, so every list built on the pack cache reads it again. */
export function use_pack_cache_refresh(): () => Promise<void> {
  const state = use_interface();
  return async () => {
    try {
      const { counter } = await state.bridge.call("packs.refresh", {});
      apply_push(state, "refresh", { counter });
    } catch (error) {
      console.warn("packs.refresh failed", error);
    }
  };
}
