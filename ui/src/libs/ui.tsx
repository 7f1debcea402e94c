// The root component: the start-up cover, then the interface contexts and
// the routed layout once the first snapshot of the back end's state is in,
// with the overlay for theme files dragged onto the window.
import Download from "lucide-solid/icons/download";
import { createSignal, onCleanup, onMount, Show, type Accessor } from "solid-js";
import { BridgeError, type Bridge } from "../bridge/client";
import { PUSH_EVENTS, type PushEventName, type PushEvents, type ThemeDragPhase } from "../bridge/protocol";
import { Header } from "../components/Header";
import { LibraryInstallModal } from "../components/ui/LibraryInstallModal";
import { ThemeImportModal } from "../components/ui/ThemeImportModal";
import { Toasts } from "../components/ui/Toasts";
import { WindowController } from "../components/WindowController";
import { apply_push, create_interface_state, InterfaceProvider, type InterfaceState } from "../state/interface";
import { component_signal, delay, spawn } from "../utils/delay";
import { push_log } from "../utils/log";
import { Layout, ThemeFrame } from "./Layout";
import { create_router, initial_path, RouterProvider, type Router } from "./router";
import { RouteView } from "./RouteView";

/** How long the start-up cover stays after the first render, at least. */
export const COVER_MS = 100;
/** How long the drop overlay outlasts a drag that left the window. */
export const DRAG_HIDE_MS = 150;

function StartupCover(props: { message: string }) {
  return (
    <>
      <div style="position: fixed; inset: 0; z-index: 99999; display: flex; align-items: center; justify-content: center; background: #1a1a1a;">
        <div style="display: flex; flex-direction: column; align-items: center; gap: 1rem;">
          <div style="width: 3rem; height: 3rem; border: 4px solid rgba(255, 255, 255, 0.2); border-top-color: rgba(255, 255, 255, 0.9); border-radius: 50%; animation: spin 1s linear infinite;" />
          <div style="font-size: 0.875rem; font-weight: 500; color: rgba(255, 255, 255, 0.7);">{props.message}</div>
        </div>
      </div>
      <style>{"@keyframes spin { to { transform: rotate(360deg); } }"}</style>
    </>
  );
}

function DropOverlay() {
  return (
    <div
      class="fixed inset-0 z-50 flex items-center justify-center"
      style="pointer-events: none; background: color-mix(in oklab, var(--color-base-100) 85%, transparent);"
    >
      <div
        class="flex flex-col items-center gap-2 p-6 rounded-box border-4 border-primary bg-base-100 text-primary shadow-lg"
        style="border-style: dashed;"
      >
        <Download class="w-10 h-10" />
        <div class="text-lg font-semibold">Drop to use this theme</div>
      </div>
    </div>
  );
}

function Interface(props: { router: Router; is_dragging: Accessor<boolean> }) {
  return (
    <>
      <div class="contents">
        <WindowController />
        <Header />
        <RouterProvider router={props.router}>
          <Layout>
            <RouteView />
          </Layout>
        </RouterProvider>
        <Show when={props.is_dragging()}>
          <DropOverlay />
        </Show>
      </div>
      {/* After the overlay, outside the routed pages, one each for the window's life. */}
      <ThemeFrame>
        <LibraryInstallModal />
        <ThemeImportModal />
        <Toasts />
      </ThemeFrame>
    </>
  );
}

export function App(props: { bridge: Bridge; location?: { pathname: string } }) {
  const bridge = props.bridge;
  const [is_loading, set_is_loading] = createSignal(true);
  const [state, set_state] = createSignal<InterfaceState>();
  const [failure, set_failure] = createSignal<string>();
  const router = create_router(initial_path(props.location ?? window.location), (text) =>
    push_log(bridge, "error", text),
  );
  const signal = component_signal();

  // Pushes that arrive before the snapshot's reply wait for it; they all
  // describe changes made after the snapshot was taken.
  const waiting: [PushEventName, unknown][] = [];
  const unsubscribe = PUSH_EVENTS.map((event) =>
    bridge.listen(event, (data) => {
      const current = state();
      if (current) apply_push(current, event, data);
      else waiting.push([event, data]);
    }),
  );

  // Files dragged onto the window stay with the back end, which tells what
  // the drag does and hands a dropped theme file to the import dialog. Every
  // drag event moves the generation, so a delayed hide can tell whether
  // anything happened since it was scheduled.
  const [is_dragging, set_is_dragging] = createSignal(false);
  let drag_generation = 0;
  const on_drag = (phase: ThemeDragPhase) => {
    if (phase === "over") {
      drag_generation += 1;
      if (!is_dragging()) set_is_dragging(true);
    } else if (phase === "leave") {
      drag_generation += 1;
      const generation = drag_generation;
      spawn(async () => {
        await delay(DRAG_HIDE_MS, signal);
        if (drag_generation === generation) set_is_dragging(false);
      });
    } else if (phase === "drop") {
      drag_generation += 1;
      set_is_dragging(false);
    }
  };
  unsubscribe.push(bridge.listen("themeDrag", (data) => on_drag(data.phase)));
  onCleanup(() => unsubscribe.forEach((stop) => stop()));

  push_log(bridge, "info", "🌍 Initializing global config context");
  bridge
    .call("ui.snapshot", {})
    .then((snapshot) => {
      if (signal.aborted) return;
      const created = create_interface_state(bridge, snapshot);
      for (const [event, data] of waiting.splice(0)) {
        apply_push(created, event, data as PushEvents[typeof event]);
      }
      set_state(created);
      // The first render is on screen: the back end loads the packs and checks for updates.
      bridge.call("ui.mounted", {}).catch((error: unknown) => console.warn("ui.mounted failed", error));
    })
    .catch((error: unknown) => {
      set_failure(error instanceof BridgeError ? error.message : "The window could not reach the program.");
    });

  onMount(() =>
    spawn(async () => {
      await delay(COVER_MS, signal);
      set_is_loading(false);
    }),
  );

  return (
    <>
      <Show when={is_loading() || !state()}>
        <StartupCover message={failure() ?? "Loading..."} />
      </Show>
      <Show when={state()}>
        {(s) => (
          <InterfaceProvider state={s()}>
            <Interface router={router} is_dragging={is_dragging} />
          </InterfaceProvider>
        )}
      </Show>
    </>
  );
}
