import { createResource, Show } from "solid-js";
import Check from "lucide-solid/icons/check";
import Folder from "lucide-solid/icons/folder";
import FolderCog from "lucide-solid/icons/folder-cog";
import LaptopMinimalCheck from "lucide-solid/icons/laptop-minimal-check";
import { use_bridge } from "../state/interface";

const ROW = "ml-1 text-base-content/70 flex gap-2 items-center break-all";

/** Where the program runs from, where its data lies, and on which system. */
export function AppInfoDisplay() {
  const bridge = use_bridge();
  const [info] = createResource(() => bridge.call("app.info", {}));
  // The back end logs a failure to open the folder; the panel shows nothing.
  const open_app_directory = () => {
    bridge.call("app.openAppDirectory", {}).catch(() => {});
  };
  return (
    <div class="space-y-4">
      <Show when={info.state === "ready" ? info() : undefined}>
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
