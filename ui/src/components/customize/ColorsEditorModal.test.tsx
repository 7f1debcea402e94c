import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { describe, expect, it, vi } from "vitest";
import { BridgeError } from "../../bridge/client";
import { default_snapshot } from "../../bridge/defaults";
import { create_mock_bridge } from "../../bridge/mock";
import { calls_of, render_in_interface, settle } from "../../test-utils";
import { ColorsEditorModal } from "./ColorsEditorModal";
import { DEFAULT_COLORS_TEXT } from "./default_colors";

const OCEAN = "0b6f3c1e-7a51-4c7e-9d2e-4f1a2b3c4d5e";

function render_editor(colors_id: string | null) {
  const snapshot = default_snapshot();
  snapshot.themes_config.themes_config.custom_themes[OCEAN] = {
    id: OCEAN,
    name: "Ocean",
    description: "Deep",
    css: "--color-primary: #0077be;",
    created_at: "2026-01-01T00:00:00Z",
    updated_at: "2026-01-01T00:00:00Z",
    is_built_in: false,
  };
  const bridge = create_mock_bridge({ snapshot });
  const on_close = vi.fn();
  const h = render_in_interface(() => <ColorsEditorModal colors_id={colors_id} on_close={on_close} />, { bridge });
  const name = screen.getByRole("textbox", { name: "Name" }) as HTMLInputElement;
  const css = screen.getByRole("textbox", { name: "Color code (advanced)" }) as HTMLTextAreaElement;
  const save = async () => {
    fireEvent.click(screen.getByText("Save"));
    await settle();
  };
  const alert = () => screen.queryByRole("alert")?.textContent ?? null;
  /** Has the back end keep `kept` of the text and put the set `id` on. */
  const saved_as = (id: string, kept: string) =>
    bridge.override("colors.save", () => ({
      id,
      css: kept,
      config: bridge.change_config((c) => (c.theme = { Custom: id })),
    }));
  return { ...h, on_close, name, css, save, alert, saved_as };
}

describe("ColorsEditorModal", () => {
  it("new colours start with an empty name and the default text", () => {
    const e = render_editor(null);
    expect(screen.getByText("New colors")).toBeInTheDocument();
    expect(e.name.value).toBe("");
    expect(e.name.placeholder).toBe("My colors");
    expect(e.css.value).toBe(DEFAULT_COLORS_TEXT);
    expect(new TextEncoder().encode(DEFAULT_COLORS_TEXT).length).toBe(996);
  });

  it.each([
    [
      "the back end's sentence",
      new BridgeError("You already have one with this name. Pick another name."),
      "You already have one with this name. Pick another name.",
    ],
    ["a failure without one", new Error("lost"), "Could not save the colors."],
  ])("a refused save shows %s inside the dialog, which keeps the text", async (_case, refusal, message) => {
    const e = render_editor(null);
    e.bridge.override("colors.save", refusal);
    fireEvent.input(e.name, { target: { value: "OCEAN" } });
    fireEvent.input(e.css, { target: { value: "--color-primary: red;" } });
    await e.save();
    expect(e.alert()).toBe(message);
    expect(e.on_close).not.toHaveBeenCalled();
    expect(e.name.value).toBe("OCEAN");
    expect(e.css.value).toBe("--color-primary: red;");
    expect(e.state.config.theme).toEqual({ BuiltIn: "System" });
  });

  it("saving new colours sends the text as typed, puts on what the back end answers and closes", async () => {
    const e = render_editor(null);
    e.saved_as("new-set", DEFAULT_COLORS_TEXT);
    fireEvent.input(e.name, { target: { value: "  Mine " } });
    await e.save();
    await waitFor(() => expect(e.on_close).toHaveBeenCalledTimes(1));
    expect(calls_of(e.bridge, "colors.save")).toEqual([{ id: null, name: "  Mine ", css: DEFAULT_COLORS_TEXT }]);
    expect(e.state.config.theme).toEqual({ Custom: "new-set" });
    expect(e.state.notices).toHaveLength(0);
  });

  it("tells the user when the back end kept fewer lines than were typed", async () => {
    const e = render_editor(null);
    e.saved_as("new-set", "--color-primary: #ff0000;\n--color-secondary: #00ff00;");
    fireEvent.input(e.name, { target: { value: "Mine" } });
    fireEvent.input(e.css, { target: { value: "--color-primary: #ff0000;\nstray;\n--color-secondary: #00ff00;" } });
    await e.save();
    await waitFor(() => expect(e.on_close).toHaveBeenCalled());
    expect(e.state.notices.map((n) => n.message)).toEqual(["Some lines were left out because they are not colors."]);
  });

  it("editing starts from the set and saves it under its id", async () => {
    const e = render_editor(OCEAN);
    e.saved_as(OCEAN, "--color-primary: #005577;");
    expect(screen.getByText("Edit colors")).toBeInTheDocument();
    expect(e.name.value).toBe("Ocean");
    expect(e.css.value).toBe("--color-primary: #0077be;");
    fireEvent.input(e.css, { target: { value: "--color-primary: #005577;" } });
    await e.save();
    await waitFor(() => expect(e.on_close).toHaveBeenCalled());
    expect(calls_of(e.bridge, "colors.save")).toEqual([{ id: OCEAN, name: "Ocean", css: "--color-primary: #005577;" }]);
  });

  it("an id the list no longer holds opens empty and is saved under that id", async () => {
    const e = render_editor("gone");
    e.bridge.override("colors.save", new BridgeError("Theme not found"));
    expect(e.name.value).toBe("");
    expect(e.css.value).toBe("");
    fireEvent.input(e.name, { target: { value: "Back" } });
    fireEvent.input(e.css, { target: { value: "--color-primary: red;" } });
    await e.save();
    expect(calls_of(e.bridge, "colors.save")).toEqual([{ id: "gone", name: "Back", css: "--color-primary: red;" }]);
    expect(e.alert()).toBe("Theme not found");
  });

  it("Cancel and the backdrop close without any change", () => {
    const e = render_editor(null);
    fireEvent.input(e.name, { target: { value: "Mine" } });
    fireEvent.click(screen.getByText("Cancel"));
    fireEvent.click(document.querySelector(".modal-backdrop")!);
    expect(e.on_close).toHaveBeenCalledTimes(2);
    expect(calls_of(e.bridge, "colors.save")).toEqual([]);
  });
});
