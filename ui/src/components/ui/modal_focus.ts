// Keyboard use of an overlay dialog: focus moves into it when it opens,
// Tab stays inside it, Escape cancels, and focus goes back where it was.
import { createEffect, on, onCleanup, onMount } from "solid-js";

const FOCUSABLE =
  'button:not([disabled]), [href], input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"])';

export function use_modal_focus(box: () => HTMLElement | undefined, on_escape: () => void): void {
  const before = document.activeElement as HTMLElement | null;
  const focusables = () => [...(box()?.querySelectorAll<HTMLElement>(FOCUSABLE) ?? [])];
  const on_key = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      on_escape();
      return;
    }
    if (event.key !== "Tab") return;
    const items = focusables();
    if (items.length === 0) {
      event.preventDefault();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    const inside = box()?.contains(document.activeElement) ?? false;
    if (event.shiftKey && (document.activeElement === first || !inside)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (document.activeElement === last || !inside)) {
      event.preventDefault();
      first.focus();
    }
  };
  const focus_first = () => (focusables()[0] ?? box())?.focus();
  // A dialog that moves to its next step replaces the control that had the
  // focus, which would leave it on the page behind (or on the box itself
  // while a step shows no control): give it to the step's last control, the
  // one that goes on ("Done"), never to one that undoes the step.
  const refocus = new MutationObserver(() => {
    const active = document.activeElement;
    if (active === null || active === document.body || active === box()) (focusables().at(-1) ?? box())?.focus();
  });
  onMount(() => {
    document.addEventListener("keydown", on_key);
    const element = box();
    if (element) refocus.observe(element, { childList: true, subtree: true });
    focus_first();
  });
  onCleanup(() => {
    refocus.disconnect();
    document.removeEventListener("keydown", on_key);
    if (before && document.contains(before)) before.focus();
  });
}

/** Opens a dialog element that stays in the page, modally. */
export function show_dialog(id: string): void {
  const dialog = document.getElementById(id);
  if (dialog instanceof HTMLDialogElement && !dialog.open) dialog.showModal();
}

/** Takes the focus off the focused element, which closes a focus dropdown. */
export function blur_active(): void {
  (document.activeElement as HTMLElement | null)?.blur?.();
}

/** Keyboard use of a menu entry that is a link without an address (it takes
 * the focus by its tabindex): Enter chooses it, as a click does. */
export function click_on_enter(event: KeyboardEvent): void {
  if (event.key === "Enter") (event.currentTarget as HTMLElement).click();
}

/** A button disabled while its work runs: WebKit takes the focus off a
 * disabled control, so when the work ends with the focus nowhere it goes back
 * to the button, and the keyboard goes on where it was. */
export function keep_focus_while_busy(button: () => HTMLElement | undefined, busy: () => boolean): void {
  createEffect(
    on(
      busy,
      (now) => {
        const active = document.activeElement;
        if (!now && (active === null || active === document.body)) button()?.focus();
      },
      { defer: true },
    ),
  );
}
