// In-page stand-in for the back end: the same Bridge interface, backed by
// records in memory. Interface tests run against it, and the "mock" build
// mode uses it to show the pages outside the program's window.
import { BridgeError, PushListeners, type Bridge } from "./client";
import { default_snapshot, sample_packs } from "./defaults";
import { create_customize_mock, type CustomizeMock } from "./mock_customize";
import { create_pages_mock, type PagesMock } from "./mock_pages";
import {
  SWITCH_KEYS,
  type AppInfo,
  type ChosenFile,
  type ConfigSnapshot,
  type PackList,
  type ThemeOffer,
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
  /** The pack cache the mock serves. */
  readonly packs: PackList;
  /** Answers of the next open-file dialogs, in order; an empty queue is a cancel. */
  readonly file_choices: (ChosenFile | null)[];
  /** Replaces the answer of a method until `restore` (a handler may return a promise). */
  override<M extends MethodName>(method: M, handler: (params: ParamsOf<M>) => ResultOf<M> | Promise<ResultOf<M>>): void;
  restore(method: MethodName): void;
  /** The pretend engine, devices, mood player, log ring and updater of the pages. */
  readonly pages: PagesMock;
  /** The starter themes and the shares of the customizer's commands. */
  readonly customize: CustomizeMock;
}

type Handlers = { [M in MethodName]: (params: ParamsOf<M>) => ResultOf<M> | Promise<ResultOf<M>> };

/** The offer the mock's theme readers give. */
export function sample_offer(offer_id: number, library_id: string | null = null): ThemeOffer {
  return {
    offer_id,
    name: "Night Owl",
    author: "Mira",
    description: "Deep blue colours with a soft logo.",
    colors: { built_in: "Night" },
    logo: null,
    background: { background_color: "var(--color-base-200)", background_image: null, use_image: false },
    size: library_id === null ? null : 700_000,
    source: library_id === null ? { kind: "file" } : { kind: "library", library_id },
  };
}

/** toggle_pinned over a pin list with the default pins of each kind. */
export function toggle_pinned(pins: string[], defaults: readonly string[], id: string): string[] {
  const kind = (text: string) => text.split("/")[0];
  const next = [...pins];
  if (!next.some((pin) => kind(pin) === kind(id))) next.push(...defaults.filter((pin) => kind(pin) === kind(id)));
  const at = next.indexOf(id);
  if (at >= 0) next.splice(at, 1);
  else next.push(id);
  return next;
}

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
  const overrides = new Map<MethodName, (params: never) => unknown>();
  const packs: PackList = sample_packs();
  const file_choices: (ChosenFile | null)[] = [];
  let next_offer = 1;
  // Offers as the back end holds them, by id, for themes.putOn.
  const offers = new Map<number, ThemeOffer>();

  const config_snapshot = (): ConfigSnapshot => structuredClone(state.config);
  const change_config = (change: (config: UiSnapshot["config"]["config"]) => void): ConfigSnapshot => {
    const before = JSON.stringify(state.config.config);
    change(state.config.config);
    if (JSON.stringify(state.config.config) !== before) state.config.revision += 1;
    return config_snapshot();
  };

  const page_commands = create_pages_mock(state, change_config, listeners);
  const customize_commands = create_customize_mock(state, change_config, listeners, file_choices);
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
        // Boost off brings the volumes back into the normal range.
        if (key === "enable_volume_boost" && !value) {
          if ((config.volume ?? 1) > 1) config.volume = 1;
          if ((config.mouse_volume ?? 1) > 1) config.mouse_volume = 1;
        }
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
    "app.webAddresses": () => ({ website: "https://clackwave.example", pack_editor: "https://editor.clackwave.example" }),
    "notices.showFile": () => null,
    "packs.list": () => structuredClone(packs),
    "packs.refresh": () => {
      state.refresh += 1;
      listeners.emit("refresh", { counter: state.refresh });
      return { counter: state.refresh };
    },
    "packs.reloadCurrent": () => null,
    "packs.select": ({ kind, id }) =>
      change_config((config) => {
        if (!config.soundpacks_seen.includes(id)) config.soundpacks_seen.push(id);
        if (kind === "mouse") config.mouse_soundpack = id;
        else config.keyboard_soundpack = id;
      }),
    "packs.togglePin": ({ id }) =>
      change_config((config) => {
        config.pinned_soundpacks = toggle_pinned(config.pinned_soundpacks, packs.default_pins, id);
      }),
    "packs.openFolder": () => null,
    "packs.openKindFolder": () => null,
    "packs.delete": ({ id }) => {
      if (packs.default_pins.includes(id)) throw new BridgeError("Built-in sound packs cannot be deleted.");
      const at = packs.soundpacks.findIndex((pack) => pack.id === id);
      if (at < 0) throw new BridgeError(`Soundpack directory not found: ${id}`);
      packs.soundpacks.splice(at, 1);
      return null;
    },
    "files.choose": () => file_choices.shift() ?? null,
    "packs.checkZip": () => ({ pack_id: "my-pack" }),
    "packs.zipInstallPlan": () => ({ mode: "install" }),
    "packs.installZip": () => ({ name: "My Pack" }),
    "library.lookupPack": ({ pack_id }) => ({
      pack: { id: pack_id, name: "Cream Switches", author: "Ana", type: "keyboard", category: "keyboard", revision: 3, checksum: "0".repeat(64), zipSize: 2_500_000 },
      install_state: { state: "not_installed" },
    }),
    "library.installPack": () => ({ name: "Cream Switches" }),
    "themes.openFile": () => sample_offer(next_offer++),
    "themes.lookupLibrary": () => null,
    "themes.downloadLibrary": ({ theme_id }) => sample_offer(next_offer++, theme_id),
    "themes.putOn": ({ offer_id, colors, logo, background }) => {
      const offer = offers.get(offer_id);
      if (!offer) throw new BridgeError("Could not save the theme.");
      return change_config((config) => {
        if (colors && "built_in" in offer.colors) config.theme = { BuiltIn: offer.colors.built_in };
        if (logo && offer.logo) {
          config.enable_logo_customization = true;
          config.logo_customization = structuredClone(offer.logo);
        }
        if (background && offer.background) {
          config.enable_background_customization = true;
          config.background_customization = structuredClone(offer.background);
        }
      });
    },
    "themes.undoLook": () => config_snapshot(),
    "images.store": ({ token }) => ({ url: `/custom-images/${token}.png` }),
    ...page_commands.handlers,
    ...customize_commands.handlers,
  } as Handlers;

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
      const handler = (overrides.get(method) ?? handlers[method]) as ((p: ParamsOf<M>) => ResultOf<M> | Promise<ResultOf<M>>) | undefined;
      if (!handler) throw new BridgeError(`Unknown command ${method}.`);
      const result = await handler(params);
      if (method === "themes.openFile" || method === "themes.downloadLibrary") {
        const offer = result as ThemeOffer;
        offers.set(offer.offer_id, offer);
      }
      return result;
    },
    listen: (event, handler) => listeners.add(event, handler),
    push: (event, data) => listeners.emit(event, structuredClone(data)),
    fail_next: (method, message) => {
      failures.set(method, message);
    },
    change_config,
    listener_count: (event) => listeners.count(event),
    packs,
    pages: page_commands.pages,
    customize: customize_commands.customize,
    file_choices,
    override: (method, handler) => {
      overrides.set(method, handler as (params: never) => unknown);
    },
    restore: (method) => {
      overrides.delete(method);
    },
  };
}

