// The notice list behind the toasts: how new notices join it.
import type { SetStoreFunction } from "solid-js/store";
import type { Notice } from "../../bridge/protocol";

/** At most this many toasts stay on screen after a batch. */
export const MAX_TOASTS = 3;

/** Appends new notices: an error whose text equals an error already shown is
 * dropped (errors stay until closed, so it would only repeat), then only the
 * newest MAX_TOASTS remain. */
export function push_notices(notices: readonly Notice[], set_notices: SetStoreFunction<Notice[]>, incoming: readonly Notice[]): void {
  const next = [...notices];
  for (const notice of incoming) {
    const repeated = notice.kind === "error" && next.some((shown) => shown.kind === "error" && shown.message === notice.message);
    if (!repeated) next.push(notice);
  }
  set_notices(next.slice(-MAX_TOASTS));
}
