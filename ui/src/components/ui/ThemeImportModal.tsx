import Download from "lucide-solid/icons/download";
import Undo2 from "lucide-solid/icons/undo-2";
import { createMemo, createSignal, For, Match, onCleanup, Show, Switch } from "solid-js";
import { BridgeError } from "../../bridge/client";
import type { ThemeOffer } from "../../bridge/protocol";
import { use_interface } from "../../state/interface";
import { apply_config_update } from "../../utils/config";
import {
  describe_theme_parts,
  look_on_screen,
  merge_look_parts,
  usable_parts,
  type PartChoices,
  type ThemePart,
} from "../../utils/theme_parts";
import { card_preview_from_look } from "../customize/card_preview";
import { DoneCard, type ImportDone } from "./DoneCard";
import { ImportWaiting } from "./ImportWaiting";
import { OverlayDialog } from "./OverlayDialog";
import { OfferCard, offer_look } from "./OfferCard";
import { PartRowView } from "./PartRowView";

export type ThemeImportState =
  | { kind: "Hidden" }
  | { kind: "Opening" }
  | { kind: "LookingUp" }
  | { kind: "Downloading" }
  | { kind: "Offer"; offer: ThemeOffer }
  | { kind: "PuttingOn" }
  | { kind: "Done"; done: ImportDone }
  | { kind: "Failed"; message: string };

const WAITING_TEXT: Partial<Record<ThemeImportState["kind"], string>> = {
  Opening: "Opening the theme...",
  LookingUp: "Looking up the theme...",
  Downloading: "Downloading the theme...",
  PuttingOn: "Putting the theme on...",
};

const BUSY = new Set<ThemeImportState["kind"]>(["Opening", "LookingUp", "Downloading", "Offer", "PuttingOn"]);
const CANCELLABLE = new Set<ThemeImportState["kind"]>(["Opening", "LookingUp", "Downloading"]);
const ALL_PARTS: PartChoices = { colors: true, logo: true, background: true };
const PART_FLAG: Record<ThemePart, keyof PartChoices> = { Colors: "colors", Logo: "logo", Background: "background" };

export function import_title(kind: ThemeImportState["kind"]): string {
  if (kind === "Done") return "Theme is on";
  if (kind === "Failed") return "Could not use this theme";
  return "Use this theme?";
}

/** The dialog's request bookkeeping: a new request only while not busy, and
 * a task's outcome only while its request is still the latest. */
export function create_import_requests() {
  const [state, set_state] = createSignal<ThemeImportState>({ kind: "Hidden" });
  const [request_id, set_request_id] = createSignal(0);
  return {
    state,
    set_state,
    request_id,
    start_request(next: ThemeImportState): number | null {
      if (BUSY.has(state().kind)) return null;
      const id = request_id() + 1;
      set_request_id(id);
      set_state(next);
      return id;
    },
    finish_if_current(id: number, result: ThemeImportState): boolean {
      if (request_id() !== id) return false;
      set_state(result);
      return true;
    },
    cancel() {
      set_request_id(request_id() + 1);
    },
  };
}

const message_of = (error: unknown, fallback: string) => (error instanceof BridgeError ? error.message : fallback);

/** Brings in a theme from a theme file or a theme link and puts on the parts the user picks. */
export function ThemeImportModal() {
  const app = use_interface();
  const requests = create_import_requests();
  const { state, set_state } = requests;
  const [choices, set_choices] = createSignal<PartChoices>({ ...ALL_PARTS });

  const read_offer = async (read: () => Promise<ThemeOffer>): Promise<ThemeImportState> => {
    try {
      return { kind: "Offer", offer: await read() };
    } catch (error) {
      return { kind: "Failed", message: message_of(error, "Opening stopped unexpectedly.") };
    }
  };
  const open_theme_file = async (token: string, id: number) => {
    requests.finish_if_current(id, await read_offer(() => app.bridge.call("themes.openFile", { token })));
  };
  const download_library_theme = async (theme_id: string, id: number) => {
    try {
      await app.bridge.call("themes.lookupLibrary", { theme_id });
    } catch (error) {
      requests.finish_if_current(id, { kind: "Failed", message: message_of(error, "Opening stopped unexpectedly.") });
      return;
    }
    // A cancel while looking up stops here, before the download.
    if (!requests.finish_if_current(id, { kind: "Downloading" })) return;
    requests.finish_if_current(id, await read_offer(() => app.bridge.call("themes.downloadLibrary", { theme_id })));
  };

  onCleanup(
    app.bridge.listen("themeFile", ({ token }) => {
      const id = requests.start_request({ kind: "Opening" });
      if (id === null) return;
      set_choices({ ...ALL_PARTS });
      void open_theme_file(token, id);
    }),
  );
  onCleanup(
    app.bridge.listen("themeLink", ({ theme_id }) => {
      const id = requests.start_request({ kind: "LookingUp" });
      if (id === null) return;
      set_choices({ ...ALL_PARTS });
      void download_library_theme(theme_id, id);
    }),
  );

  const on_use_click = async () => {
    const now = state();
    if (now.kind !== "Offer") return;
    const parts = usable_parts(offer_look(now.offer), choices());
    if (!parts.colors && !parts.logo && !parts.background) return;
    const offer = now.offer;
    set_state({ kind: "PuttingOn" });
    try {
      const snapshot = await app.bridge.call("themes.putOn", { offer_id: offer.offer_id, ...parts });
      app.apply_config(snapshot);
      set_state({ kind: "Done", done: { offer, applied: parts } });
    } catch (error) {
      set_state({ kind: "Failed", message: message_of(error, "Importing stopped unexpectedly.") });
    }
  };
  const on_undo_click = () => {
    void apply_config_update(app, "themes.undoLook", {});
    set_state({ kind: "Hidden" });
  };
  const on_close = () => {
    const kind = state().kind;
    if (kind === "PuttingOn") return;
    if (CANCELLABLE.has(kind)) requests.cancel();
    set_state({ kind: "Hidden" });
  };
  const on_part_toggle = (part: ThemePart, checked: boolean) =>
    set_choices({ ...choices(), [PART_FLAG[part]]: checked });

  const offer = () => {
    const s = state();
    return s.kind === "Offer" ? s.offer : undefined;
  };
  const done = () => {
    const s = state();
    return s.kind === "Done" ? s.done : undefined;
  };
  const can_use = () => {
    const o = offer();
    if (!o) return false;
    const parts = usable_parts(offer_look(o), choices());
    return parts.colors || parts.logo || parts.background;
  };
  const screen_look = createMemo(() => look_on_screen(app.config, app.themes_config));
  const offer_picture = (o: ThemeOffer) =>
    card_preview_from_look(merge_look_parts(screen_look(), offer_look(o), usable_parts(offer_look(o), choices())));

  return (
    <Show when={state().kind !== "Hidden"}>
      <OverlayDialog label={import_title(state().kind)} on_cancel={on_close}>
        <h3 class="font-bold text-lg mb-4">{import_title(state().kind)}</h3>
        <Switch>
          <Match when={WAITING_TEXT[state().kind]}>{(text) => <ImportWaiting text={text()} />}</Match>
          <Match when={offer()}>
            {(o) => (
              <>
                <Show when={requests.request_id()} keyed>
                  {(_id: number) => <OfferCard picture={offer_picture(o())} offer={o()} />}
                </Show>
                <div class="mt-4">
                  <div class="text-sm font-medium text-base-content">Choose what to use</div>
                  <div class="text-xs text-base-content/60">Anything you untick stays as you have it now.</div>
                </div>
                <div class="space-y-3 mt-3">
                  <For each={describe_theme_parts(offer_look(o()), app.config)}>
                    {(row) => (
                      <PartRowView
                        row={row}
                        checked={choices()[PART_FLAG[row.part]]}
                        on_toggle={(checked) => on_part_toggle(row.part, checked)}
                      />
                    )}
                  </For>
                </div>
                <div class="text-xs text-base-content/60 mt-3">Your current theme stays in the Themes tab.</div>
              </>
            )}
          </Match>
          <Match when={done()}>
            {(d) => (
              <>
                <DoneCard picture={card_preview_from_look(screen_look())} done={d()} />
                <div class="text-xs text-base-content/60 mt-3">
                  Find it any time in Customize &gt; Themes. The look you had before is there too.
                </div>
              </>
            )}
          </Match>
          <Match when={state().kind === "Failed"}>
            <div class="alert alert-error alert-soft" role="alert" style="overflow-wrap: anywhere;">
              {(state() as { message: string }).message}
            </div>
          </Match>
        </Switch>
        <Show
          when={state().kind === "Done"}
          fallback={
            <div class="modal-action mt-6">
              <button class="btn btn-sm btn-ghost" disabled={state().kind === "PuttingOn"} onClick={on_close}>
                {state().kind === "PuttingOn" || state().kind === "Failed" ? "Close" : "Cancel"}
              </button>
              <Show when={state().kind === "Offer"}>
                <button class="btn btn-sm btn-neutral" disabled={!can_use()} onClick={() => void on_use_click()}>
                  <Download class="w-4 h-4 mr-2" />
                  Use this theme
                </button>
              </Show>
            </div>
          }
        >
          <div class="modal-action mt-6 justify-between">
            <button class="btn btn-sm btn-ghost" onClick={on_undo_click}>
              <Undo2 class="w-4 h-4 mr-2" />
              Undo
            </button>
            <button class="btn btn-sm btn-neutral" onClick={on_close}>
              Done
            </button>
          </div>
        </Show>
      </OverlayDialog>
    </Show>
  );
}
