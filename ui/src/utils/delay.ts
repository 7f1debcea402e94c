import { createSignal, getOwner, onCleanup, type Accessor } from "solid-js";

/** Thrown into a delay whose task was stopped. */
export class Cancelled extends Error {
  override name = "Cancelled";
}

/** A one-shot pause of `ms` milliseconds. An aborted signal rejects it with
 * Cancelled, so a task stops at its next wait. */
export function delay(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) {
      reject(new Cancelled());
      return;
    }
    const timer = setTimeout(() => {
      signal?.removeEventListener("abort", abort);
      resolve();
    }, ms);
    const abort = () => {
      clearTimeout(timer);
      reject(new Cancelled());
    };
    signal?.addEventListener("abort", abort, { once: true });
  });
}

/** A signal that is aborted when the calling component goes away: the
 * tasks of a component end with it. */
export function component_signal(): AbortSignal {
  const controller = new AbortController();
  if (getOwner()) onCleanup(() => controller.abort());
  return controller.signal;
}

/** Runs `task` and swallows its cancellation; other failures are logged. */
export function spawn(task: () => Promise<void>): void {
  task().catch((error: unknown) => {
    if (!(error instanceof Cancelled)) console.error("Interface task failed", error);
  });
}

/** False until the frame after the one that first shows the calling
 * component, or until `now()` asks for it sooner: parts of a page that
 * nobody sees at first (a closed dialog, the other tabs) come a frame later,
 * so the first frame of a page carries only what it shows. */
export function after_first_frame(): { ready: Accessor<boolean>; now: () => void } {
  const [ready, set_ready] = createSignal(false);
  let frame = requestAnimationFrame(() => (frame = requestAnimationFrame(() => set_ready(true))));
  onCleanup(() => cancelAnimationFrame(frame));
  return { ready, now: () => set_ready(true) };
}
