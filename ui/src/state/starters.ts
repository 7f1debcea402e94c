// The starter themes: fixed for the run, so read once per back end and shared
// by every view that lists or names them.
import { createResource, type Accessor } from "solid-js";
import type { Bridge } from "../bridge/client";
import type { StarterTheme } from "../bridge/protocol";
import { use_bridge } from "./interface";

const READ = new WeakMap<Bridge, Promise<StarterTheme[]>>();

function read_starters(bridge: Bridge): Promise<StarterTheme[]> {
  let read = READ.get(bridge);
  if (!read) {
    read = bridge.call("themes.starters", {}).catch((error: unknown) => {
      // A later view asks again.
      READ.delete(bridge);
      console.warn("themes.starters failed", error);
      return [];
    });
    READ.set(bridge, read);
  }
  return read;
}

/** The starter themes in their order; empty until they are read. */
export function use_starter_themes(): Accessor<StarterTheme[]> {
  const bridge = use_bridge();
  const [starters] = createResource(() => read_starters(bridge), { initialValue: [] });
  return () => starters.latest ?? [];
}
