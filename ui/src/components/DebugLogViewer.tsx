import { createEffect, createSignal, For, Show } from "solid-js";
import { BridgeError } from "../bridge/client";
import { use_interface } from "../state/interface";
import { component_signal } from "../utils/delay";
import { Toggler } from "./ui/Toggler";

/** How many of the newest log lines the viewer shows. */
export const SHOWN_LINES = 100;

type ExportStatus = { ok: true; path: string } | { ok: false; message: string };

/** The newest log lines, following the log as it grows, with the export
 * and the verbose-logging switch. */
export function DebugLogViewer() {
  const state = use_interface();
  const signal = component_signal();
  const [lines, set_lines] = createSignal<string[]>([]);
  const [kept, set_kept] = createSignal(0);
  const [verbose, set_verbose] = createSignal(false);
  const [export_status, set_export_status] = createSignal<ExportStatus>();

  // Each new log generation (a push) reads the newest lines again; the first
  // pass always reads them. Only the newest read is kept.
  let request = 0;
  createEffect(() => {
    state.log_generation();
    const mine = ++request;
    state.bridge.call("log.lines", { count: SHOWN_LINES }).then(
      (result) => {
        if (signal.aborted || mine !== request) return;
        set_lines(result.lines);
        set_kept(result.kept);
      },
      () => {
        if (!signal.aborted && mine === request) set_lines([]);
      },
    );
  });
  state.bridge.call("log.verbose", {}).then(
    (value) => !signal.aborted && set_verbose(value),
    () => {},
  );

  const on_export = async () => {
    try {
      const { path } = await state.bridge.call("log.export", {});
      set_export_status({ ok: true, path });
    } catch (error) {
      set_export_status({ ok: false, message: error instanceof BridgeError ? error.message : String(error) });
    }
  };
  const on_verbose = (value: boolean) => {
    set_verbose(value);
    state.bridge
      .call("log.setVerbose", { value })
      .catch((error: unknown) => console.warn("log.setVerbose failed", error));
  };

  return (
    <div class="space-y-4">
      <p class="text-sm text-base-content/70">
        Recent activity from the app, kept in memory only. Installed builds have no console, so this is where log lines
        go. Nothing is written to disk and nothing leaves your device unless you press Export.
      </p>
      <div
        class="mockup-code text-xs overflow-y-auto overflow-x-auto w-full p-3 rounded-lg"
        style="max-height: 300px; background: #16181d; color: #c8ccd4; display: flex; flex-direction: column-reverse; font-family: ui-monospace, SFMono-Regular, Menlo, Consolas, monospace;"
      >
        <div>
          <Show when={lines().length > 0} fallback={<div class="opacity-60">No log lines captured yet.</div>}>
            <For each={lines()}>
              {(line) => <div class="whitespace-pre-wrap break-all leading-relaxed">{line}</div>}
            </For>
          </Show>
        </div>
      </div>
      <div class="flex items-center gap-3 flex-wrap">
        <button class="btn btn-soft btn-sm" onClick={() => void on_export()}>
          Export logs
        </button>
        <div class="text-xs text-base-content/60">{`${lines().length} shown, ${kept()} kept`}</div>
      </div>
      <Show when={export_status()} keyed>
        {(s) =>
          s.ok ? (
            <div class="alert alert-success alert-soft text-xs">
              <div>
                <p>Log file saved.</p>
                <p class="break-all opacity-80">{s.path}</p>
              </div>
            </div>
          ) : (
            <div class="alert alert-error alert-soft text-xs">{`Could not save the log file: ${s.message}`}</div>
          )
        }
      </Show>
      <div class="pt-2 border-t border-base-300">
        <Toggler
          label="Verbose logging"
          description="Adds per-keystroke timing lines, useful for latency reports. Key identities are always masked. Resets to off every time the app starts."
          checked={verbose()}
          on_change={on_verbose}
        />
      </div>
    </div>
  );
}
