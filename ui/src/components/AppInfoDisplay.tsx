import { createEffect, createResource, on, onCleanup, Show } from "solid-js";
import Check from "lucide-solid/icons/check";
import Folder from "lucide-solid/icons/folder";
import FolderCog from "lucide-solid/icons/folder-cog";
import LaptopMinimalCheck from "lucide-solid/icons/laptop-minimal-check";
import type { AppInfo } from "../bridge/protocol";
import { use_interface } from "../state/interface";

const ROW = "ml-1 text-base-content/70 flex gap-2 items-center break-all";

/** Where the program runs from, where its data lies, and on which system. */
export function AppInfoDisplay() {
  const state = use_interface();
  const bridge = state.bridge;
  // The files can come and go behind the program's back, so the panel reads
  // them again whenever the page around it would change (a setting saved,
  // packs or update information refreshed) and whenever the user comes back
  // to the window. Until the new answer is in, and if none comes, the last
  // one stays.
  const [info, { refetch }] = createResource<AppInfo | undefined>((_, { value }) =>
    bridge.call("app.info", {}).catch(() => value),
  );
  createEffect(on([state.config_revision, state.refresh], () => void refetch(), { defer: true }));
  const read_again = () => {
    if (document.visibilityState === "visible") void refetch();
  };
  window.addEventListener("focus", read_again);
  document.addEventListener("visibilitychange", read_again);
  onCleanup(() => {
    window.removeEventListener("focus", read_again);
    document.removeEventListener("visibilitychange", read_again);
  });
  // The back end logs a failure to open the folder; the panel shows nothing.
  const open_app_directory = () => {
    bridge.call("app.openAppDirectory", {}).catch(() => {});
  };
  return (
    <div class="space-y-4">
      <Show when={info.latest}>
        {(i) => (
          <>
            <div>
              <h3 class="mb-2 flex items-center gap-2">
                <Folder class="w-5 h-5" />
                Application Paths
              </h3>
              <div class="mb-1">
                <span class="text-base-content/70">Executable: </span>
                <span class="break-all">{i().executable_path}</span>
              </div>
              <div>
                <span class="text-base-content/70">Working Dir: </span>
                <span class="break-all">{i().working_dir}</span>
              </div>
            </div>
            <div>
              <h3 class="mb-2 flex items-center gap-2">
                <FolderCog class="w-5 h-5" />
                File System Status
              </h3>
              <div class="space-y-1">
                <div class={ROW}>
                  <Show when={i().data_dir_exists}>
                    <Check class="w-4 h-4" />
                  </Show>
                  {i().data_dir}
                </div>
                <div class={ROW}>
                  <Show when={i().config_file_exists}>
                    <Check class="w-4 h-4" />
                  </Show>
                  {i().config_file}
                </div>
              </div>
            </div>
            <div>
              <h3 class="mb-2 flex items-center gap-2">
                <LaptopMinimalCheck class="w-5 h-5" />
                System info
              </h3>
              <div class="space-y-1">
                <div>
                  <span class="text-base-content/70">OS: </span>
                  <span class="text-base-content">{i().os}</span>
                </div>
                <div>
                  <span class="text-base-content/70">Arch: </span>
                  <span class="text-base-content">{i().arch}</span>
                </div>
              </div>
            </div>
          </>
        )}
      </Show>
      <div>
        <button class="btn btn-soft btn-sm" onClick={open_app_directory}>
          Open app directory
        </button>
      </div>
    </div>
  );
}
