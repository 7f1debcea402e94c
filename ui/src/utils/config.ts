// The settings hook: the reactive settings copy and its update callback.
import { unwrap } from "solid-js/store";
import { BridgeError } from "../bridge/client";
import type { AppConfig, ConfigSnapshot, MethodName, ParamsOf, ResultOf } from "../bridge/protocol";
import { use_interface, type InterfaceState } from "../state/interface";

/** The commands that change settings and reply with the settings after the change. */
export type ConfigMethod = {
  [M in MethodName]: M extends "config.get" ? never : ResultOf<M> extends ConfigSnapshot ? M : never;
}[MethodName];

/** Runs one settings change; resolves when the reactive copy holds its result. */
export type ConfigUpdate = <M extends ConfigMethod>(method: M, params: ParamsOf<M>) => Promise<void>;

export interface UseConfig {
  /** The reactive settings copy; reading a field subscribes to it. */
  readonly config: AppConfig;
  readonly update: ConfigUpdate;
}

export function use_config(): UseConfig {
  const state = use_interface();
  return { config: state.config, update: (method, params) => apply_config_update(state, method, params) };
}

/** The update callback's body: the back end applies and saves the change
 * (and reports a failed save itself); its reply, the settings as they are
 * now, is written into the reactive copy when it is newer. A refused change
 * is shown to the user. */
export async function apply_config_update<M extends ConfigMethod>(
  state: InterfaceState,
  method: M,
  params: ParamsOf<M>,
): Promise<void> {
  try {
    const snapshot = (await state.bridge.call(method, params)) as ConfigSnapshot;
    state.apply_config(snapshot);
  } catch (error) {
    state.report_error(error instanceof BridgeError ? error.message : "Could not save your changes.");
  }
}

/** A plain copy of the settings on screen, to start a change from. */
export function read_config_signal(config: AppConfig): AppConfig {
  return structuredClone(unwrap(config));
}
