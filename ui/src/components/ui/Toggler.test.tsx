import { render, screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { createSignal } from "solid-js";
import { describe, expect, it, vi } from "vitest";
import { Toggler } from "./Toggler";

describe("Toggler", () => {
  it.each([
    [undefined, "toggle toggle-sm toggle-primary"],
    ["", "toggle toggle-sm toggle-primary"],
    ["error", "toggle toggle-sm toggle-error"],
  ])("colour %j gives %j", (color, expected) => {
    render(() => <Toggler label="Sound" checked={false} color={color} on_change={() => {}} />);
    expect(screen.getByRole("checkbox").className).toBe(expected);
  });

  it("reports the new state and shows only what the parent passes", async () => {
    const seen: boolean[] = [];
    render(() => <Toggler label="Sound" description={"one\ntwo"} checked={false} on_change={(v) => seen.push(v)} />);
    const box = screen.getByRole("checkbox") as HTMLInputElement;
    await userEvent.click(screen.getByText("Sound"));
    expect(seen).toEqual([true]);
    expect(box.checked).toBe(false);
    expect(screen.getByText(/one/).className).toBe("text-xs whitespace-break-spaces text-base-content/70");
  });

  it("follows the parent's value", async () => {
    const [on, set_on] = createSignal(false);
    render(() => <Toggler label="Sound" checked={on()} on_change={set_on} />);
    await userEvent.click(screen.getByRole("checkbox"));
    expect((screen.getByRole("checkbox") as HTMLInputElement).checked).toBe(true);
  });

  it("does nothing while disabled", async () => {
    const on_change = vi.fn();
    render(() => <Toggler label="Sound" checked={false} disabled on_change={on_change} />);
    await userEvent.click(screen.getByRole("checkbox"));
    expect(on_change).not.toHaveBeenCalled();
  });
});
