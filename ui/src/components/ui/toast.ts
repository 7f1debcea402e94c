// The notice list behind the toasts: how new notices join it and leave it.
import type { SetStoreFunction } from "solid-js/store";
import type { Notice } from "../../bridge/protocol";

/** At most this many toasts stay on screen after a batch. */
export const MAX_TOASTS = 3;
/** How long a success toast stays. */
export const SUCCESS_TOAST_MS = 6000;

/** Appends new notices: an error whose text equals an error already shown is
 * dropped (errors stay until closed, so it would only repeat), then only the
 * newest MAX_TOASTS remain. Each success notice gets its own one-shot timer;
 * one that the trim already removed finds nothing to remove. */
export function push_notices(
  notices: readonly Notice[],
  set_notices: SetStoreFunction<Notice[]>,
  incoming: readonly Notice[],
): void {
  const next = [...notices];
  const timed: number[] = [];
  for (const notice of incoming) {
    if (notice.kind === "error") {
      const repeated = next.some((shown) => shown.kind === "error" && shown.message === notice.message);
      if (!repeated) next.push(notice);
    } else {
      next.push(notice);
      timed.push(notice.id);
    }
  }
  set_notices(next.slice(-MAX_TOASTS));
  for (const id of timed) {
    setTimeout(() => remove_notice(set_notices, id), SUCCESS_TOAST_MS);
  }
}

/** Removes the notice with `id`; a missing id removes nothing. */
export function remove_notice(set_notices: SetStoreFunction<Notice[]>, id: number): void {
  set_notices((list) => list.filter((notice) => notice.id !== id));
}
