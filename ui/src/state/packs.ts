// The pack cache as the pages see it: read again whenever the refresh
// counter moves, and the one way to rescan it.
import { createResource, type Resource } from "solid-js";
import type { PackList } from "../bridge/protocol";

const NO_PACKS: PackList = { soundpacks: [], count: { keyboard: 0, mouse: 0 }, last_scan: 0, default_pins: [] };
import { apply_push, use_interface, type InterfaceState } from "./interface";

// The cache as read for one value of the refresh counter, shared by every
// list of the page: a page opened again shows it at once instead of asking
// the back end for the same list.
const read_lists = new WeakMap<InterfaceState, { counter: number; list: PackList | Promise<PackList> }>();

function read_pack_list(state: InterfaceState, counter: number): PackList | Promise<PackList> {
  const known = read_lists.get(state);
  if (known && known.counter === counter) return known.list;
  const reading: Promise<PackList> = state.bridge.call("packs.list", {}).then(
    (list) => {
      if (read_lists.get(state)?.list === reading) read_lists.set(state, { counter, list });
      return list;
    },
    // An unreadable cache lists nothing rather than breaking the page (the
    // back end logs why), and is asked again next time.
    (error: unknown) => {
      if (read_lists.get(state)?.list === reading) read_lists.delete(state);
      console.warn("packs.list failed", error);
      return NO_PACKS;
    },
  );
  read_lists.set(state, { counter, list: reading });
  return reading;
}

/** The pack cache, read again on every change of the refresh counter. */
export function use_pack_list(): Resource<PackList> {
  const state = use_interface();
  const [list] = createResource(state.refresh, (counter) => read_pack_list(state, counter));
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
