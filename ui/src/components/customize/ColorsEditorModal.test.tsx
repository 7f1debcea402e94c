import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { describe, expect, it, vi } from "vitest";
import { create_mock_bridge, type MockBridge } from "../../bridge/mock";
import { calls_of, render_in_interface, settle } from "../../test-utils";
import { ColorsEditorModal } from "./ColorsEditorModal";
import { DEFAULT_COLORS_TEXT } from "./default_colors";

const OCEAN = "0b6f3c1e-7a51-4c7e-9d2e-4f1a2b3c4d5e";

function render_editor(colors_id: string | null, bridge: MockBridge = create_mock_bridge()) {
  bridge.state.themes_config.themes_config.custom_themes[OCEAN] = {
    id: OCEAN,
    name: "Ocean",
    description: "Deep",
    css: "--color-primary: #0077be;",
    created_at: "2026-01-01T00:00:00Z",
    updated_at: "2026-01-01T00:00:00Z",
    is_built_in: false,
  };
  const on_close = vi.fn();
  const h = render_in_interface(() => <ColorsEditorModal colors_id={colors_id} on_close={on_close} />, { bridge });
  const name = screen.getByRole("textbox", { name: "Name" }) as HTMLInputElement;
  const css = screen.getByRole("textbox", { name: "Color code (advanced)" }) as HTMLTextAreaElement;
  const save = async () => {
    fireEvent.click(screen.getByText("Save"));
    await settle();
  };
  const alert = () => screen.queryByRole("alert")?.textContent ?? null;
  const sets = () => h.bridge.state.themes_config.themes_config.custom_themes;
  return { ...h, on_close, name, css, save, alert, sets };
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
    ["no name", "", null, "Give it a name first."],
    ["a name of blanks", "   ", null, "Give it a name first."],
    ["only comments", "Mine", "/* nothing */ /* here", "There are no colors here. Each line should look like --color-primary: #3b82f6;"],
    ["an empty text", "Mine", "", "There are no colors here. Each line should look like --color-primary: #3b82f6;"],
    ["the name of another set in other letters", "OCEAN", null, "You already have one with this name. Pick another name."],
  ])("%s is refused inside the dialog, which keeps the text", async (_case, name, css, message) => {
    const e = render_editor(null);
    fireEvent.input(e.name, { target: { value: name } });
    if (css !== null) fireEvent.input(e.css, { target: { value: css } });
    await e.save();
    expect(e.alert()).toBe(message);
    expect(e.on_close).not.toHaveBeenCalled();
    expect(e.name.value).toBe(name);
    expect(Object.keys(e.sets())).toEqual([OCEAN]);
  });

  it("saving the default text adds one set of tidy lines and puts it on", async () => {
    const e = render_editor(null);
    fireEvent.input(e.name, { target: { value: "  Mine " } });
    await e.save();
    await waitFor(() => expect(e.on_close).toHaveBeenCalledTimes(1));
    const added = Object.values(e.sets()).find((entry) => entry.id !== OCEAN)!;
    expect(added.name).toBe("Mine");
    expect(added.css.split("\n")).toHaveLength(26);
    expect(added.css).not.toMatch(/\/\*|\n\n|^\s|\s$/);
    expect(e.state.config.theme).toEqual({ Custom: added.id });
    expect(e.state.notices).toHaveLength(0);
  });

  it("a piece that is no declaration is left out, and the user is told", async () => {
    const e = render_editor(null);
    fireEvent.input(e.name, { target: { value: "Mine" } });
    fireEvent.input(e.css, { target: { value: "--color-primary: #ff0000;\nstray;\n--color-secondary: #00ff00;" } });
    await e.save();
    await waitFor(() => expect(e.on_close).toHaveBeenCalled());
    expect(Object.values(e.sets()).find((entry) => entry.name === "Mine")!.css).toBe("--color-primary: #ff0000;\n--color-secondary: #00ff00;");
    expect(e.state.notices.map((n) => n.message)).toEqual(["Some lines were left out because they are not colors."]);
  });

  it("editing keeps the id, may keep its own name, and clears the description", async () => {
    const e = render_editor(OCEAN);
    expect(screen.getByText("Edit colors")).toBeInTheDocument();
    expect(e.name.value).toBe("Ocean");
    expect(e.css.value).toBe("--color-primary: #0077be;");
    fireEvent.input(e.css, { target: { value: "--color-primary: #005577;" } });
    await e.save();
    await waitFor(() => expect(e.on_close).toHaveBeenCalled());
    expect(Object.keys(e.sets())).toEqual([OCEAN]);
    expect(e.sets()[OCEAN]).toMatchObject({ name: "Ocean", description: "", css: "--color-primary: #005577;" });
    expect(calls_of(e.bridge, "colors.save")).toEqual([{ id: OCEAN, name: "Ocean", css: "--color-primary: #005577;" }]);
  });

  it("an id the list no longer holds opens empty and is refused on save", async () => {
    const e = render_editor("gone");
    expect(e.name.value).toBe("");
    expect(e.css.value).toBe("");
    fireEvent.input(e.name, { target: { value: "Back" } });
    fireEvent.input(e.css, { target: { value: "--color-primary: red;" } });
    await e.save();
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
