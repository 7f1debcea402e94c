import Download from "lucide-solid/icons/download";
import { createSignal, Match, onCleanup, Show, Switch } from "solid-js";
import { BridgeError } from "../../bridge/client";
import type { LibraryPack, PackInstallState } from "../../bridge/protocol";
import { use_interface } from "../../state/interface";
import { OverlayDialog } from "./OverlayDialog";

export type LibraryInstallState =
  | { kind: "Hidden" }
  | { kind: "LookingUp" }
  | { kind: "Offer"; install: PackInstallState; pack: LibraryPack }
  | { kind: "Installing"; pack: LibraryPack; is_update: boolean }
  | { kind: "Done"; message: string; is_update: boolean }
  | { kind: "Failed"; message: string };

/** The download size as the offer shows it. */
export function size_text(bytes: number): string {
  if (bytes >= 1_048_576) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  return `${Math.floor((bytes + 1023) / 1024)} KB`;
}

export function pack_kind_label(pack: LibraryPack): string {
  return (pack.type ?? pack.category) === "mouse" ? "Mouse" : "Keyboard";
}

export function install_title(state: LibraryInstallState): string {
  switch (state.kind) {
    case "Offer":
      return state.install.state === "installed" ? "Update sound pack" : "Install sound pack";
    case "Installing":
      return state.is_update ? "Updating sound pack" : "Install sound pack";
    case "Done":
      return state.is_update ? "Sound pack updated" : "Sound pack installed";
    default:
      return "Install sound pack";
  }
}

export function install_note(install: PackInstallState): string {
  switch (install.state) {
    case "not_installed":
      return "Only install sound packs you trust.";
    case "installed":
      return install.version === null
        ? "You already have this pack. Updating replaces it."
        : `You have version ${install.version}. Updating replaces it.`;
    case "up_to_date":
      return `You already have version ${install.version} of this pack.`;
  }
}

const message_of = (error: unknown) =>
  error instanceof BridgeError ? error.message : "The install stopped unexpectedly.";

/** Installs or updates a pack of the online library when a pack link arrives. */
export function LibraryInstallModal() {
  const app = use_interface();
  const [state, set_state] = createSignal<LibraryInstallState>({ kind: "Hidden" });

  // Only the outcome of the latest lookup is shown.
  let request = 0;
  const on_link = async (pack_id: string) => {
    const now = state().kind;
    if (now === "LookingUp" || now === "Offer" || now === "Installing") return;
    const mine = ++request;
    set_state({ kind: "LookingUp" });
    let outcome: LibraryInstallState;
    try {
      const { pack, install_state } = await app.bridge.call("library.lookupPack", { pack_id });
      outcome = { kind: "Offer", install: install_state, pack };
    } catch (error) {
      outcome = { kind: "Failed", message: message_of(error) };
    }
    if (mine === request) set_state(outcome);
  };
  onCleanup(app.bridge.listen("packLink", (data) => void on_link(data.pack_id)));

  const on_install_click = async () => {
    const now = state();
    if (now.kind !== "Offer") return;
    const is_update = now.install.state === "installed";
    const pack = now.pack;
    set_state({ kind: "Installing", pack, is_update });
    try {
      const { name } = await app.bridge.call("library.installPack", { pack_id: pack.id });
      set_state({
        kind: "Done",
        message: `${is_update ? "Updated" : "Installed"} ${name}. Pick it on the Home page to hear it.`,
        is_update,
      });
    } catch (error) {
      set_state({ kind: "Failed", message: message_of(error) });
    }
  };
  const on_close = () => {
    if (state().kind !== "Installing") set_state({ kind: "Hidden" });
  };

  const busy = () => state().kind === "LookingUp" || state().kind === "Installing";
  const offer = () => {
    const s = state();
    return s.kind === "Offer" ? s : undefined;
  };
  const shown_pack = () => {
    const s = state();
    return s.kind === "Offer" || s.kind === "Installing" ? s.pack : undefined;
  };

  return (
    <Show when={state().kind !== "Hidden"}>
      <OverlayDialog label={install_title(state())} on_cancel={on_close}>
        <h3 class="font-bold text-lg mb-4">{install_title(state())}</h3>
        <Switch>
          <Match when={state().kind === "LookingUp"}>
            <div class="flex items-center gap-3 text-sm text-base-content/70">
              <span class="loading loading-spinner loading-sm" />
              Looking up the sound pack...
            </div>
          </Match>
          <Match when={shown_pack()}>
            {(pack) => (
              <div class="card border border-base-300 bg-base-200 p-4 space-y-1">
                <div class="font-medium text-base-content">{pack().name}</div>
                <Show when={pack().author != null}>
                  <div class="text-sm text-base-content/70">{`by ${pack().author}`}</div>
                </Show>
                <div class="text-xs text-base-content/60">{`${pack_kind_label(pack())} · Version ${pack().revision} · ${size_text(pack().zipSize)}`}</div>
              </div>
            )}
          </Match>
          <Match when={state().kind === "Done" || state().kind === "Failed"}>
            <div
              class={state().kind === "Done" ? "alert alert-success alert-soft" : "alert alert-error alert-soft"}
              role={state().kind === "Done" ? "status" : "alert"}
              style="overflow-wrap: anywhere;"
            >
              {(state() as { message: string }).message}
            </div>
          </Match>
        </Switch>
        <Show when={offer()}>
          {(o) => <div class="text-sm text-base-content/70 mt-3">{install_note(o().install)}</div>}
        </Show>
        <div class="modal-action mt-6">
          <button class="btn btn-sm btn-ghost" disabled={busy()} onClick={on_close}>
            {state().kind === "Offer" ? "Cancel" : "Close"}
          </button>
          <Show when={offer() && offer()!.install.state !== "up_to_date"}>
            <button class="btn btn-sm btn-neutral" onClick={() => void on_install_click()}>
              <Download class="w-4 h-4 mr-2" />
              {offer()!.install.state === "installed" ? "Update" : "Install"}
            </button>
          </Show>
          <Show when={state().kind === "Installing"}>
            <button class="btn btn-sm btn-neutral" disabled>
              <span class="loading loading-spinner loading-sm mr-2" />
              {(state() as { is_update: boolean }).is_update ? "Updating..." : "Installing..."}
            </button>
          </Show>
        </div>
      </OverlayDialog>
    </Show>
  );
}
