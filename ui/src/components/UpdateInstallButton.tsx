import Download from "lucide-solid/icons/download";
import RefreshCw from "lucide-solid/icons/refresh-cw";
import { createEffect, Match, Switch, untrack } from "solid-js";
import { BridgeError } from "../bridge/client";
import type { UpdateInfo } from "../bridge/protocol";
import { release_page, use_code_site } from "../state/code_site";
import { use_interface } from "../state/interface";

/** Turns an offered update into an installed one on one click; the
 * download's progress is the back end's state, pushed as it moves. */
export function UpdateInstallButton(props: { info: UpdateInfo }) {
  const state = use_interface();
  const site = use_code_site();
  // The version this button compares with stays the one it was made for.
  const offered = untrack(() => props.info.latest_version);
  const download = () => state.update.download;

  // A failure recorded for an older offer never shows under this one.
  createEffect(() => {
    const current = download();
    if (current.state === "failed" && current.version !== offered) {
      state.bridge
        .call("updates.clearStaleFailure", { latest_version: offered })
        .catch((error: unknown) => console.warn("updates.clearStaleFailure failed", error));
    }
  });

  const install = () => {
    state.bridge.call("updates.install", { latest_version: props.info.latest_version }).catch((error: unknown) => {
      state.report_error(error instanceof BridgeError ? error.message : "The update could not be started.");
    });
  };
  const busy = (text: string, line: string) => (
    <>
      <button class="btn btn-success btn-sm" disabled>
        <span class="loading loading-spinner loading-xs mr-1" />
        {text}
      </button>
      <div class="text-xs text-base-content/50 mt-1">{line}</div>
    </>
  );

  return (
    <Switch>
      <Match when={download().state === "idle"}>
        <button class="btn btn-success btn-sm" onClick={install}>
          <Download class="w-4 h-4 mr-1" />
          Update now
        </button>
      </Match>
      <Match when={download().state === "downloading" && download()}>
        {(d) => busy("Downloading new version...", `v${(d() as { version: string }).version}`)}
      </Match>
      <Match when={download().state === "ready" && download()}>
        {(d) => busy("Installing...", `v${(d() as { version: string }).version} downloaded and verified.`)}
      </Match>
      <Match when={download().state === "failed" && download()}>
        {(d) => (
          <div class="flex flex-col items-start gap-2">
            <div class="text-sm text-warning">{(d() as { message: string }).message}</div>
            <button class="btn btn-warning btn-sm" onClick={install}>
              <RefreshCw class="w-4 h-4 mr-1" />
              Retry
            </button>
            <a href={release_page(site(), props.info.latest_version)} target="_blank" class="link link-hover text-xs">
              Open download page
            </a>
          </div>
        )}
      </Match>
    </Switch>
  );
}
