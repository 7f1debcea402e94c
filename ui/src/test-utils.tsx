// Shared wrapper for interface tests: the contexts and router over a mock bridge.
import { render } from "@solidjs/testing-library";
import { vi } from "vitest";
import type { JSX } from "solid-js";
import { create_mock_bridge, type MockBridge } from "./bridge/mock";
import type { MethodName, ParamsOf, UiSnapshot } from "./bridge/protocol";
import { create_router, RouterProvider, type Router } from "./libs/router";
import { apply_push, create_interface_state, InterfaceProvider, type InterfaceState } from "./state/interface";
import { PUSH_EVENTS } from "./bridge/protocol";

export interface Harness {
  bridge: MockBridge;
  state: InterfaceState;
  router: Router;
  result: ReturnType<typeof render>;
  /** Log lines the page wrote, in order. */
  lines(): string[];
}

export function render_in_interface(
  ui: () => JSX.Element,
  options: { snapshot?: Partial<UiSnapshot>; path?: string; bridge?: MockBridge } = {},
): Harness {
  const bridge = options.bridge ?? create_mock_bridge({ snapshot: options.snapshot });
  const state = create_interface_state(bridge, structuredClone(bridge.records.snapshot));
  for (const event of PUSH_EVENTS) bridge.listen(event, (data) => apply_push(state, event, data));
  let router!: Router;
  const result = render(() => {
    router = create_router(options.path ?? "/", (text) => bridge.log.push({ level: "error", text }));
    return (
      <InterfaceProvider state={state}>
        <RouterProvider router={router}>{ui()}</RouterProvider>
      </InterfaceProvider>
    );
  });
  return { bridge, state, router, result, lines: () => bridge.log.map((l) => l.text) };
}

/** Lets pending bridge replies and their follow-ups run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

/** Waits out the frames after the first one, which bring what a page builds
 * a frame late (after_first_frame). */
export async function after_frames(): Promise<void> {
  for (let i = 0; i < 3; i++) await new Promise((resolve) => requestAnimationFrame(resolve));
}

/** The params of every call of one method, in order. */
export function calls_of<M extends MethodName>(bridge: MockBridge, method: M): ParamsOf<M>[] {
  return bridge.calls.filter((call) => call.method === method).map((call) => call.params as ParamsOf<M>);
}

/** What WebKit does with a focused control that becomes disabled: the focus
 * leaves it for the page. */
export function lose_focus(): void {
  const elsewhere = document.body.appendChild(document.createElement("input"));
  elsewhere.focus();
  elsewhere.remove();
}

/** The page's running animations as WebKit would list them (jsdom has none):
 * `now()` gives the current list. Transitions are the CSSTransition kind. */
export function fake_animations(now: () => Animation[]): {
  transition: () => Animation;
  animation: () => Animation;
  restore: () => void;
} {
  class FakeTransition {
    finish = vi.fn();
  }
  class FakeAnimation {
    finish = vi.fn();
  }
  const globals = globalThis as unknown as { CSSTransition?: unknown };
  const had = globals.CSSTransition;
  globals.CSSTransition = FakeTransition;
  (document as unknown as { getAnimations: () => Animation[] }).getAnimations = now;
  return {
    transition: () => new FakeTransition() as unknown as Animation,
    animation: () => new FakeAnimation() as unknown as Animation,
    restore: () => {
      globals.CSSTransition = had;
      delete (document as unknown as { getAnimations?: unknown }).getAnimations;
    },
  };
}
