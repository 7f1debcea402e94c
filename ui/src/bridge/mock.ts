// In-page stand-in for the back end: the same Bridge interface, backed by
// records in memory. Interface tests run against it, and the "mock" build
// mode uses it to show the pages outside the program's window.
import { BridgeError, PushListeners, type Bridge } from "./client";
import { default_snapshot } from "./defaults";
import {
  SWITCH_KEYS,
  type AppInfo,
  type ConfigSnapshot,
  type LogLevel,
  type MethodName,
  type ParamsOf,
  type PushEventName,
  type PushEvents,
  type Request,
  type ResultOf,
  type UiSnapshot,
} from "./protocol";

export interface MockBridge extends Bridge {
  /** The records the mock serves; tests may change them directly. */
  readonly state: UiSnapshot;
  readonly app_info: AppInfo;
  /** Every call in order. */
  readonly calls: Request[];
  /** Lines written through log.write. */
  readonly log: { level: LogLevel; text: string }[];
  /** Sends a push to the page, as the back end would. */
  push<E extends PushEventName>(event: E, data: PushEvents[E]): void;
  /** Makes the next call of `method` fail with `message`. */
  fail_next(method: MethodName, message: string): void;
  /** Changes the settings as another thread would, returning the new snapshot
   * (not pushed; pass it to push("config", ...) to deliver it). */
  change_config(change: (config: UiSnapshot["config"]["config"]) => void): ConfigSnapshot;
  listener_count(event: PushEventName): number;
}

type Handlers = { [M in MethodName]: (params: ParamsOf<M>) => ResultOf<M> };

export function create_mock_bridge(initial: Partial<UiSnapshot> = {}): MockBridge {
  const state: UiSnapshot = { ...default_snapshot(), ...structuredClone(initial) };
  const app_info: AppInfo = {
    executable_path: "/opt/clackwave/clackwave",
    working_dir: "/home/user",
    data_dir: "/home/user/.local/share/Clackwave/data",
    data_dir_exists: true,
    config_file: "/home/user/.local/share/Clackwave/data/config.json",
    config_file_exists: true,
    os: "linux",
    arch: "x86_64",
  };
  const listeners = new PushListeners();
  const calls: Request[] = [];
  const log: { level: LogLevel; text: string }[] = [];
  const failures = new Map<MethodName, string>();

  const config_snapshot = (): ConfigSnapshot => structuredClone(state.config);
  const change_config = (change: (config: UiSnapshot["config"]["config"]) => void): ConfigSnapshot => {
    const before = JSON.stringify(state.config.config);
    change(state.config.config);
    if (JSON.stringify(state.config.config) !== before) state.config.revision += 1;
    return config_snapshot();
  };

  const handlers: Handlers = {
    "ui.snapshot": () => structuredClone(state),
    "ui.mounted": () => null,
    "config.get": config_snapshot,
    "settings.setSwitch": ({ key, value }) => {
      if (!(SWITCH_KEYS as readonly string[]).includes(key) || typeof value !== "boolean") {
        throw new BridgeError("This setting cannot be changed here.");
      }
      return change_config((config) => {
        config[key] = value;
      });
    },
    "log.write": ({ level, text }) => {
      log.push({ level, text });
      return null;
    },
    "window.startDrag": () => null,
    "window.minimize": () => null,
    "window.hide": () => null,
    "window.close": () => null,
    "app.info": () => structuredClone(app_info),
    "app.openAppDirectory": () => null,
    "updates.install": () => null,
  };

  return {
    state,
    app_info,
    calls,
    log,
    async call<M extends MethodName>(method: M, params: ParamsOf<M>): Promise<ResultOf<M>> {
      calls.push({ id: calls.length + 1, method, params } as Request);
      const failure = failures.get(method);
      if (failure !== undefined) {
        failures.delete(method);
        throw new BridgeError(failure);
      }
      const handler = handlers[method] as ((p: ParamsOf<M>) => ResultOf<M>) | undefined;
      if (!handler) throw new BridgeError(`Unknown command ${method}.`);
      return handler(params);
    },
    listen: (event, handler) => listeners.add(event, handler),
    push: (event, data) => listeners.emit(event, structuredClone(data)),
    fail_next: (method, message) => {
      failures.set(method, message);
    },
    change_config,
    listener_count: (event) => listeners.count(event),
  };
}

