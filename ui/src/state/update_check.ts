// The check for updates that the Settings page starts. It runs on when the
// page is left, and its outcome is kept until a Settings page has shown it,
// so a check that ends while the user is elsewhere is shown when they come
// back (the back end records every check in the settings either way).
import { batch, createRoot, createSignal, type Accessor } from "solid-js";
import { BridgeError, type Bridge } from "../bridge/client";
import type { UpdateInfo } from "../bridge/protocol";

export type CheckOutcome = { info: UpdateInfo } | { error: string };

export interface UpdateCheck {
  /** A check is running. */
  readonly checking: Accessor<boolean>;
  /** The outcome of the last check, until a page takes it. */
  readonly outcome: Accessor<CheckOutcome | null>;
  /** Starts a check unless one is running. */
  start(): void;
  /** The outcome, which no later page will see again. */
  take(): CheckOutcome | null;
}

// One per bridge, that is one per window, kept while the window lives.
const checks = new WeakMap<Bridge, UpdateCheck>();

export function use_update_check(bridge: Bridge): UpdateCheck {
  let check = checks.get(bridge);
  if (!check) {
    check = create_update_check(bridge);
    checks.set(bridge, check);
  }
  return check;
}

function create_update_check(bridge: Bridge): UpdateCheck {
  const [checking, set_checking] = createRoot(() => createSignal(false));
  const [outcome, set_outcome] = createRoot(() => createSignal<CheckOutcome | null>(null));
  return {
    checking,
    outcome,
    start() {
      if (checking()) return;
      batch(() => {
        set_outcome(null);
        set_checking(true);
      });
      bridge
        .call("updates.check", {})
        .then(
          (info): CheckOutcome => ({ info }),
          (error: unknown): CheckOutcome => ({ error: error instanceof BridgeError ? error.message : String(error) }),
        )
        .then((ended) =>
          batch(() => {
            set_outcome(ended);
            set_checking(false);
          }),
        );
    },
    take() {
      const taken = outcome();
      if (taken) set_outcome(null);
      return taken;
    },
  };
}
