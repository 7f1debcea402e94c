import { fireEvent, render, screen } from "@solidjs/testing-library";
import { createSignal } from "solid-js";
import { describe, expect, it, vi } from "vitest";
import { PartPanel } from "./PartPanel";

function panel(
  enabled: boolean,
  preview: () => unknown = () => <div data-testid="preview" />,
  rows: () => unknown = () => <div data-testid="rows" />,
) {
  const on_toggle = vi.fn();
  const on_reset = vi.fn();
  render(() => (
    <PartPanel
      title="Use my own logo"
      enabled={enabled}
      on_toggle={on_toggle}
      on_reset={on_reset}
      preview={preview() as never}
    >
      {rows() as never}
    </PartPanel>
  ));
  return { on_toggle, on_reset, toggle: () => screen.getByRole("checkbox") as HTMLInputElement };
}

describe("PartPanel", () => {
  it.each([
    [false, true],
    [true, false],
  ])("flipping the switch from %s reports %s, and the switch keeps the parent's state", (enabled, reported) => {
    const p = panel(enabled);
    expect(p.on_toggle).not.toHaveBeenCalled();
    expect(p.toggle().checked).toBe(enabled);
    fireEvent.click(p.toggle());
    expect(p.on_toggle.mock.calls).toEqual([[reported]]);
    expect(p.toggle().checked).toBe(enabled);
    expect(screen.getByText("Changing anything below turns this on.")).toBeInTheDocument();
  });

  it("follows the state the parent passes back", () => {
    const [enabled, set_enabled] = createSignal(false);
    render(() => (
      <PartPanel
        title="Use my own background"
        enabled={enabled()}
        on_toggle={set_enabled}
        on_reset={() => {}}
        preview={<div />}
        children={<div />}
      />
    ));
    fireEvent.click(screen.getByRole("checkbox"));
    expect((screen.getByRole("checkbox") as HTMLInputElement).checked).toBe(true);
  });

  it.each([false, true])("Start over reports once per click with the switch %s, without the event", (enabled) => {
    const p = panel(enabled);
    fireEvent.click(screen.getByText("Start over"));
    fireEvent.click(screen.getByText("Start over"));
    expect(p.on_reset.mock.calls).toEqual([[], []]);
  });

  it("an empty preview and rows leave the frame in place, in its order", () => {
    panel(
      false,
      () => null,
      () => null,
    );
    const texts = [...document.querySelectorAll(".space-y-4 > *")].map((e) => e.textContent);
    expect(texts[0]).toBe("Preview");
    expect(texts[1]).toContain("Use my own logo");
    expect(texts[2]).toContain("Start over");
    expect(screen.getByText("Changes save on their own.")).toBeInTheDocument();
  });
});
