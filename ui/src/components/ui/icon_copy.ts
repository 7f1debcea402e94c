// Copies of an icon drawn once: for lists with hundreds of rows, where
// building each icon's element tree afresh costs more than the row itself.
import { createRoot, type Component, type JSX } from "solid-js";

const drawn = new Map<Component<{ class?: string }>, Map<string, Element>>();

/** A fresh copy of `icon` drawn with `class_name`; the icon holds no state. */
export function icon_copy(icon: Component<{ class?: string }>, class_name: string): JSX.Element {
  let by_class = drawn.get(icon);
  if (!by_class) {
    by_class = new Map();
    drawn.set(icon, by_class);
  }
  let original = by_class.get(class_name);
  if (!original) {
    original = createRoot(() => icon({ class: class_name }) as Element);
    by_class.set(class_name, original);
  }
  return original.cloneNode(true) as Element;
}
