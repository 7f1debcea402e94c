import FolderArchive from "lucide-solid/icons/folder-archive";
import { createSignal, For, Show } from "solid-js";
import { BridgeError } from "../../bridge/client";
import type { PackKindHint } from "../../bridge/protocol";
import { use_interface } from "../../state/interface";
import { use_pack_cache_refresh } from "../../state/packs";
import { component_signal, delay, spawn } from "../../utils/delay";
import { push_log } from "../../utils/log";
import { keep_focus_while_busy } from "./modal_focus";
import { ProgressStep } from "./ProgressStep";

export const IMPORT_STEPS: [label: string, has_detail: boolean][] = [
  ["Select file (zip)", true],
  ["Validating", false],
  ["Checking conflicts", false],
  ["Installing sound pack", false],
  ["Finalizing", false],
  ["Refreshing sound pack list", false],
];

/** How long each step stays on screen, and the success text. */
export const STEP_PAUSE_MS = 500;
export const SUCCESS_SHOWN_MS = 2000;

const LAYOUT_LINES = [
  "soundpack-name.zip",
  "├── config.json",
  '├── sound.ogg (for "single" def type)',
  '├── key_a.ogg (for "multi" def type)',
  '├── key_b.ogg (for "multi" def type)',
  '├── key_c.ogg (for "multi" def type)',
];

const message_of = (error: unknown) =>
  error instanceof BridgeError ? error.message : "The import stopped unexpectedly.";

/** Installs a sound pack from a ZIP archive as six visible steps. It stays in
 * the page and is opened with showModal(). */
export function SoundpackImportModal(props: { id: string; on_imported: () => void; kind_hint: PackKindHint }) {
  const state = use_interface();
  const refresh = use_pack_cache_refresh();
  const signal = component_signal();
  const [is_importing, set_is_importing] = createSignal(false);
  const [current_step, set_current_step] = createSignal(0);
  const [failed_step, set_failed_step] = createSignal(0);
  const [error_message, set_error_message] = createSignal("");
  const [success_message, set_success_message] = createSignal("");
  const [selected_file_name, set_selected_file_name] = createSignal("");

  const reset_import_state = () => {
    set_is_importing(false);
    set_current_step(0);
    set_failed_step(0);
    set_error_message("");
    set_success_message("");
    set_selected_file_name("");
  };

  class StepFailed extends Error {}
  const fail = (step: number, text: string): never => {
    set_failed_step(step);
    set_error_message(text);
    set_is_importing(false);
    throw new StepFailed(text);
  };
  const pause = () => delay(STEP_PAUSE_MS, signal);

  const run_import = async () => {
    reset_import_state();
    set_is_importing(true);
    set_current_step(1);
    const kind_hint = props.kind_hint;
    let file;
    try {
      file = await state.bridge.call("files.choose", { purpose: "pack_zip" });
    } catch {
      file = null;
    }
    if (file === null) {
      set_current_step(0);
      set_is_importing(false);
      return;
    }
    const token = file.token;
    set_selected_file_name(file.file_name);
    await pause();
    set_current_step(2);
    await pause();
    await state.bridge.call("packs.checkZip", { token }).catch((error: unknown) => fail(2, message_of(error)));
    set_current_step(3);
    await pause();
    const { mode } = await state.bridge
      .call("packs.zipInstallPlan", { token, kind_hint })
      .catch((error: unknown) => fail(3, message_of(error)));
    set_current_step(4);
    await pause();
    push_log(state.bridge, "info", "⚒️ Installing soundpack ...");
    const { name } = await state.bridge
      .call("packs.installZip", { token, kind_hint, mode })
      .catch((error: unknown) => fail(4, message_of(error)));
    set_current_step(5);
    await pause();
    await state.bridge
      .call("packs.reloadCurrent", {})
      .catch((error: unknown) => console.warn("packs.reloadCurrent failed", error));
    set_current_step(6);
    await pause();
    push_log(state.bridge, "info", "🔄 Triggering soundpack cache refresh after import...");
    await refresh();
    props.on_imported();
    set_current_step(7);
    set_success_message(`Successfully installed: ${name}`);
    await delay(SUCCESS_SHOWN_MS, signal);
    reset_import_state();
  };

  let select_button: HTMLButtonElement | undefined;
  keep_focus_while_busy(() => select_button, is_importing);

  const on_import_click = () =>
    spawn(async () => {
      try {
        await run_import();
      } catch (error) {
        if (!(error instanceof StepFailed)) throw error;
      }
    });

  return (
    <dialog class="modal" id={props.id} aria-label="Import sound pack">
      <div class="modal-box max-w-2xl">
        <form method="dialog">
          <button
            class="btn btn-sm btn-circle btn-ghost absolute right-2 top-2"
            disabled={is_importing()}
            aria-label="Close"
          >
            ✕
          </button>
        </form>
        <h3 class="font-bold text-lg mb-2">Import sound pack</h3>
        <Show
          when={current_step() !== 0}
          fallback={
            <div class="card border border-base-300 bg-base-200 text-sm p-4 space-y-4">
              <div>To import a sound pack, select a ZIP file containing the sound pack structure as shown below:</div>
              <div class="bg-base-100 p-2 px-3 rounded-box font-mono text-base-content/70 text-xs space-x-1">
                <For each={LAYOUT_LINES}>{(line) => <div>{line}</div>}</For>
              </div>
              <div>
                <div>Notes:</div>
                <ul class="list list-disc text-xs ml-4 text-base-content/70 space-y-1">
                  <li>
                    <span class="kbd kbd-xs bg-base-100">single</span> Use a single sound file to play for the entire
                    sound pack.
                  </li>
                  <li>
                    <span class="kbd kbd-xs bg-base-100">multi</span> Use multiple sound files for different keys.
                  </li>
                  <li>The config.json file must be in the root of the ZIP file</li>
                </ul>
              </div>
            </div>
          }
        >
          <div class="space-y-4">
            <div class="space-y-2">
              <For each={IMPORT_STEPS}>
                {([label, has_detail], index) => (
                  <ProgressStep
                    step={index() + 1}
                    label={label}
                    current_step={current_step()}
                    error={failed_step() === index() + 1 ? error_message() : ""}
                    detail={has_detail ? selected_file_name() : ""}
                  />
                )}
              </For>
            </div>
            <Show when={success_message() !== ""}>
              <div class="alert alert-success alert-soft" role="status" style="overflow-wrap: anywhere;">
                {success_message()}
              </div>
            </Show>
          </div>
        </Show>
        <div class="modal-action mt-6">
          <form method="dialog">
            <button class="btn btn-sm btn-ghost" disabled={is_importing()} onClick={reset_import_state}>
              Close
            </button>
          </form>
          <button
            class="btn btn-sm btn-neutral"
            ref={select_button}
            disabled={is_importing()}
            onClick={on_import_click}
          >
            <Show
              when={is_importing()}
              fallback={
                <>
                  <FolderArchive class="w-4 h-4 mr-2" />
                  Select file
                </>
              }
            >
              <span class="loading loading-spinner loading-sm mr-2" />
              Importing...
            </Show>
          </button>
        </div>
      </div>
      {/* The backdrop's button is for a click beside the box; out of the Tab
          order, where its focus would show nowhere (Escape closes). */}
      <form method="dialog" class="modal-backdrop">
        <button tabindex="-1" disabled={is_importing()} onClick={reset_import_state}>
          close
        </button>
      </form>
    </dialog>
  );
}
