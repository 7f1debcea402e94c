import { Show } from "solid-js";
import Download from "lucide-solid/icons/download";
import EyeClosed from "lucide-solid/icons/eye-closed";
import Minus from "lucide-solid/icons/minus";
import X from "lucide-solid/icons/x";
import type { MethodName } from "../bridge/protocol";
import { use_router } from "../libs/router";
import { use_interface } from "../state/interface";
import { log_tab_change } from "./Dock";

const WINDOW_BUTTON =
  "p-1.5 rounded-box hover:bg-neutral/70 text-base-content/70 hover:text-neutral-content transition-colors";

/** The window's own title bar: drag area, update badge and window buttons. */
export function TitleBar() {
  const state = use_interface();
  const router = use_router();
  // Window operations report nothing back; a failed one leaves the window as it was.
  const act = (method: Extract<MethodName, `window.${string}`>) => () => {
    state.bridge.call(method, {}).catch((error: unknown) => console.warn(`${method} failed`, error));
  };
  const offer = () => (state.update.info?.update_available ? state.update.info : undefined);
  return (
    <div class="fixed inset-0 h-10 z-999 flex justify-between items-center select-none gap-0 bg-gradient-to-b from-base-300/70 to-transparent backdrop-blur-sm transition-all ">
      <div class="flex items-center grow cursor-move px-3 py-2" onMouseDown={act("window.startDrag")}>
        <span class="text-sm font-semibold text-base-content">Clackwave</span>
        <span class="ml-2 text-xs bg-base-300 text-base-content/50 px-1.5 py-0.5 rounded">{`v${state.app_version}`}</span>
      </div>
      <div class="flex items-center space-x-2 px-3 py-2 pl-0">
        <Show when={offer()}>
          {(info) => (
            <div class="tooltip tooltip-bottom ml-2" data-tip={`New version ${info().latest_version} available!`}>
              <button class="btn btn-success btn-xs" onClick={() => log_tab_change(state.bridge, router, "/settings")}>
                <Download class="w-3 h-3" />
                {info().latest_version}
              </button>
            </div>
          )}
        </Show>
        {/* The tooltips sit on the wrappers, so each button carries its tooltip's words as its name. */}
        <div class="tooltip tooltip-bottom" data-tip="Minimize">
          <button class={WINDOW_BUTTON} aria-label="Minimize" onClick={act("window.minimize")}>
            <Minus class="w-4 h-4" />
          </button>
        </div>
        <div class="tooltip tooltip-bottom" data-tip="Hide to tray">
          <button class={WINDOW_BUTTON} aria-label="Hide to tray" onClick={act("window.hide")}>
            <EyeClosed class="w-4 h-4" />
          </button>
        </div>
        <div class="tooltip tooltip-bottom" data-tip="Quit">
          <button
            class="p-1.5 rounded-box hover:bg-error text-base-content/70 hover:text-error-content transition-colors"
            title="Close"
            aria-label="Quit"
            onClick={act("window.close")}
          >
            <X class="w-4 h-4" />
          </button>
        </div>
      </div>
    </div>
  );
}
