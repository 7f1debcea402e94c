import Check from "lucide-solid/icons/check";
import X from "lucide-solid/icons/x";
import { Match, Show, Switch } from "solid-js";

export type StepState = "failed" | "done" | "active" | "pending";

export function step_state(error: string, current_step: number, step: number): StepState {
  if (error !== "") return "failed";
  if (current_step > step || (current_step === 7 && step === 7)) return "done";
  if (current_step === step) return "active";
  return "pending";
}

const BUBBLE_CLASS: Record<StepState, string> = {
  failed: "bg-error/70 text-error-content",
  done: "bg-success/70 text-success-content",
  active: "bg-base-300",
  pending: "bg-base-200 text-base-content/50",
};

const LABEL_CLASS: Record<StepState, string> = {
  failed: "text-error",
  done: "text-base-content",
  active: "text-base-content font-medium",
  pending: "text-base-content/50",
};

/** One numbered step of a multi-step job. */
export function ProgressStep(props: {
  label: string;
  error: string;
  detail: string;
  current_step: number;
  step: number;
}) {
  const state = () => step_state(props.error, props.current_step, props.step);
  return (
    <div class="space-y-2">
      <div class="flex items-center">
        <div
          class={
            "flex items-center mr-3 justify-center w-6 h-6 shrink-0 rounded-full text-xs font-medium " +
            BUBBLE_CLASS[state()]
          }
        >
          <Switch>
            <Match when={state() === "failed"}>
              <X class="w-3 h-3" />
            </Match>
            <Match when={state() === "done"}>
              <Check class="w-3 h-3" />
            </Match>
            <Match when={state() === "active"}>
              <span class="loading loading-spinner loading-xs" />
            </Match>
            <Match when={state() === "pending"}>
              <span>{String(props.step)}</span>
            </Match>
          </Switch>
        </div>
        <div class={"text-sm whitespace-nowrap " + LABEL_CLASS[state()]}>
          {props.detail !== "" ? `${props.label}:` : props.label}
        </div>
        <Show when={props.detail !== ""}>
          <div class="ml-1 text-sm text-base-content/50 truncate">{props.detail}</div>
        </Show>
      </div>
      <Show when={props.error !== ""}>
        <div
          class="ml-9 text-xs text-error bg-error/10 p-2 rounded border border-error/20"
          style="white-space: pre-line; overflow-wrap: anywhere;"
        >
          {props.error}
        </div>
      </Show>
    </div>
  );
}
