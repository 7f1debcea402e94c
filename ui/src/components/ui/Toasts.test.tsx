import { screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Notice } from "../../bridge/protocol";
import { render_in_interface, settle } from "../../test-utils";
import { SUCCESS_TOAST_MS } from "./toast";
import { Toasts } from "./Toasts";

const ok = (id: number, message = `ok ${id}`, action: Notice["action"] = null): Notice => ({
  id,
  message,
  kind: "success",
  action,
});
const err = (id: number, message: string): Notice => ({ id, message, kind: "error", action: null });

function setup() {
  const harness = render_in_interface(() => <Toasts />);
  const messages = () => harness.state.notices.map((n) => n.message);
  return { ...harness, messages };
}

describe("Toasts", () => {
  beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: true }));
  afterEach(() => vi.useRealTimers());

  it("renders nothing, not even the container, without notices", () => {
    const { result } = setup();
    expect(result.container.innerHTML).toBe("");
  });

  it("keeps the newest three; timers of removed notices do nothing", async () => {
    const { bridge, messages } = setup();
    bridge.push("notices", [err(1, "e1"), ok(2), ok(3)]);
    bridge.push("notices", [ok(4), ok(5)]);
    expect(messages()).toEqual(["ok 3", "ok 4", "ok 5"]);
    await vi.advanceTimersByTimeAsync(SUCCESS_TOAST_MS - 1);
    expect(messages()).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(1);
    expect(messages()).toEqual([]);
  });

  it.each([
    ["an error equal to a shown error is dropped", [[err(1, "x")], [err(2, "x")]], ["x"]],
    ["two equal errors in one batch give one toast", [[err(1, "x"), err(2, "x")]], ["x"]],
    ["equal successes both show", [[ok(1, "x"), ok(2, "x")]], ["x", "x"]],
    ["an error and a success with the same text both show", [[err(1, "x"), ok(2, "x")]], ["x", "x"]],
  ])("%s", (_name, batches, expected) => {
    const { bridge, messages } = setup();
    for (const batch of batches) bridge.push("notices", batch);
    expect(messages()).toEqual(expected);
  });

  it("keeps an error until it is closed, and colours by kind", async () => {
    const { bridge, messages } = setup();
    bridge.push("notices", [err(1, "stays"), ok(2, "goes")]);
    expect(screen.getByText("stays").closest(".alert")!.className).toBe("alert alert-error alert-soft text-sm");
    expect(screen.getByText("goes").closest(".alert")!.className).toBe("alert alert-success alert-soft text-sm");
    await vi.advanceTimersByTimeAsync(SUCCESS_TOAST_MS * 10);
    expect(messages()).toEqual(["stays"]);
    await userEvent.click(screen.getByTitle("Close"));
    expect(messages()).toEqual([]);
  });

  it("Show file asks the back end by notice id and leaves the toast", async () => {
    const { bridge, messages } = setup();
    bridge.push("notices", [ok(7, "Saved.", "show_file")]);
    await userEvent.click(screen.getByText("Show file"));
    await userEvent.click(screen.getByText("Show file"));
    expect(bridge.calls.filter((c) => c.method === "notices.showFile").map((c) => c.params)).toEqual([
      { id: 7 },
      { id: 7 },
    ]);
    expect(messages()).toEqual(["Saved."]);
  });

  it("Undo removes its toast before the undo runs", async () => {
    const { bridge, messages } = setup();
    bridge.push("notices", [ok(8, "Default look is on.", "undo")]);
    let shown_at_undo: string[] = [];
    bridge.override("themes.undoLook", () => {
      shown_at_undo = messages();
      return bridge.records.snapshot.config;
    });
    await userEvent.click(screen.getByText("Undo"));
    await settle();
    expect(shown_at_undo).toEqual([]);
    expect(bridge.calls.some((c) => c.method === "themes.undoLook")).toBe(true);
  });

  it("writes outside text as text", () => {
    const { bridge, result } = setup();
    bridge.push("notices", [err(1, "<img src=x onerror=alert(1)>")]);
    expect(result.container.querySelector("img")).toBeNull();
    expect(screen.getByText("<img src=x onerror=alert(1)>")).toBeInTheDocument();
  });
});
