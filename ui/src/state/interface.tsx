// The interface contexts: reactive mirrors of the back end's state, created
// once from the first snapshot and kept current by its pushes.
import { createSignal, type Accessor, type JSX } from "solid-js";
import { createStore, reconcile, type SetStoreFunction } from "solid-js/store";
import type { Bridge } from "../bridge/client";
import type {
  AppConfig,
  ConfigSnapshot,
  KeyboardState,
  Notice,
  PushEventName,
  PushEvents,
  SavedThemes,
  SavedThemesSnapshot,
  ThemesConfig,
  ThemesConfigSnapshot,
  UiSnapshot,
  UpdateState,
} from "../bridge/protocol";
import { push_notices, remove_notice } from "../components/ui/toast";
import { create_required_context } from "./context";

export interface InterfaceState {
  readonly bridge: Bridge;
  readonly app_version: string;
  readonly config: AppConfig;
  readonly saved_themes: SavedThemes;
  readonly themes_config: ThemesConfig;
  readonly keyboard: KeyboardState;
  readonly notices: Notice[];
  readonly set_notices: SetStoreFunction<Notice[]>;
  readonly update: UpdateState;
  readonly refresh: Accessor<number>;
  readonly log_generation: Accessor<number>;
  /** Writes a settings snapshot unless an equal or newer revision is held. */
  apply_config(snapshot: ConfigSnapshot): void;
  /** The revision of the settings held; reading it subscribes the caller. */
  config_revision(): number;
  /** Shows a refused call's sentence as an error notice. */
  report_error(message: string): void;
  /** Shows a message of the page's own as a success notice. */
  report_success(message: string): void;
  /** Shows a message of the page's own as a success notice with an "Undo" button. */
  report_undoable(message: string): void;
}

/** Builds the mirrors from the first snapshot. */
export function create_interface_state(bridge: Bridge, snapshot: UiSnapshot): InterfaceState {
  const [config, set_config] = createStore<AppConfig>(structuredClone(snapshot.config.config));
  const [config_revision, set_config_revision] = createSignal(snapshot.config.revision);
  const [saved_themes, set_saved_themes] = createStore<SavedThemes>(
    structuredClone(snapshot.saved_themes.saved_themes),
  );
  const [themes_config, set_themes_config] = createStore<ThemesConfig>(
    structuredClone(snapshot.themes_config.themes_config),
  );
  const [keyboard, set_keyboard] = createStore<KeyboardState>({ ...snapshot.key_state });
  const [notices, set_notices] = createStore<Notice[]>([]);
  const [update, set_update] = createStore<UpdateState>(structuredClone(snapshot.update));
  const [refresh, set_refresh] = createSignal(snapshot.refresh);
  const [log_generation, set_log_generation] = createSignal(snapshot.log_generation);
  let saved_themes_revision = snapshot.saved_themes.revision;
  let themes_config_revision = snapshot.themes_config.revision;
  let local_notice_id = 0;
  const local_notice = (kind: Notice["kind"], message: string, action: Notice["action"] = null) => {
    // Local notices count down from -1 so they never meet the back end's ids.
    local_notice_id -= 1;
    push_notices(notices, set_notices, [{ id: local_notice_id, message, kind, action }]);
  };

  const state: InterfaceState & { apply_push: PushApplier } = {
    bridge,
    app_version: snapshot.app_version,
    config,
    saved_themes,
    themes_config,
    keyboard,
    notices,
    set_notices,
    update,
    refresh,
    log_generation,
    apply_config(next) {
      if (next.revision <= config_revision()) return;
      set_config_revision(next.revision);
      // Only leaves that differ notify, so an equal snapshot wakes nobody.
      set_config(reconcile(next.config));
    },
    config_revision,
    report_error: (message) => local_notice("error", message),
    report_success: (message) => local_notice("success", message),
    report_undoable: (message) => local_notice("success", message, "undo"),
    apply_push: {
      config: (data) => state.apply_config(data),
      savedThemes: (data: SavedThemesSnapshot) => {
        if (data.revision === saved_themes_revision) return;
        saved_themes_revision = data.revision;
        set_saved_themes(reconcile(data.saved_themes));
      },
      themesConfig: (data: ThemesConfigSnapshot) => {
        if (data.revision === themes_config_revision) return;
        themes_config_revision = data.revision;
        set_themes_config(reconcile(data.themes_config));
      },
      notices: (data) => push_notices(notices, set_notices, data),
      noticesWithdrawn: (data) => {
        for (const id of data.ids) remove_notice(set_notices, id);
      },
      keyState: (data) => set_keyboard({ last_key: data.last_key, pressed: data.pressed }),
      refresh: (data) => set_refresh(data.counter),
      update: (data) => set_update(reconcile(data)),
      logGeneration: (data) => set_log_generation(data.generation),
      // Links and theme files go to the dialogs, which listen for them themselves.
      packLink: () => {},
      themeFile: () => {},
      themeLink: () => {},
      // The device selector and the Mood page listen while they are shown.
      outputDevices: () => {},
      mood: () => {},
      // The root component keeps its drop overlay from the drags itself.
      themeDrag: () => {},
    },
  };
  return state;
}

type PushApplier = { [E in PushEventName]: (data: PushEvents[E]) => void };

/** Applies one push to the mirrors. */
export function apply_push<E extends PushEventName>(state: InterfaceState, event: E, data: PushEvents[E]): void {
  (state as InterfaceState & { apply_push: PushApplier }).apply_push[event](data);
}

const [InterfaceContext, use_interface] = create_required_context<InterfaceState>("The interface state");

export function InterfaceProvider(props: { state: InterfaceState; children: JSX.Element }) {
  return <InterfaceContext.Provider value={props.state}>{props.children}</InterfaceContext.Provider>;
}

export { use_interface };
export const use_bridge = (): Bridge => use_interface().bridge;
export const use_keyboard_state = (): KeyboardState => use_interface().keyboard;
export const use_saved_themes = (): SavedThemes => use_interface().saved_themes;
export const use_notices = (): Notice[] => use_interface().notices;
export const use_refresh_counter = (): Accessor<number> => use_interface().refresh;
export const use_update_state = (): UpdateState => use_interface().update;
export const use_log_generation = (): Accessor<number> => use_interface().log_generation;
/** The colours list; reading it subscribes the caller. */
export const use_themes_config = (): ThemesConfig => use_interface().themes_config;
