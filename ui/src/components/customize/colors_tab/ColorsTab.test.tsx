import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { create_mock_bridge, type MockBridge } from "../../../bridge/mock";
import { saved_theme } from "../../../bridge/mock_customize";
import { calls_of, render_in_interface, settle } from "../../../test-utils";
import { ColorsTab } from "./ColorsTab";

const OCEAN = "0b6f3c1e-7a51-4c7e-9d2e-4f1a2b3c4d5e";
const SUNSET = "1c7a4d2f-8b62-4d8f-ae3f-5a2b3c4d5e6f";

function with_sets(): MockBridge {
  const bridge = create_mock_bridge();
  const list = bridge.state.themes_config.themes_config.custom_themes;
  const entry = (id: string, name: string, updated_at: string) =>
    (list[id] = { id, name, description: "", css: "--color-primary: #123456;", created_at: updated_at, updated_at, is_built_in: false });
  entry(OCEAN, "Ocean", "2026-01-01T10:00:00Z");
  entry(SUNSET, "Sunset", "2026-01-01T11:00:00Z");
  return bridge;
}

const ready = (name: string) => screen.getByText(name, { selector: ".grid.grid-cols-3 .line-clamp-1" }).closest("button") as HTMLButtonElement;
const set_row = (name: string) => screen.getByText(name, { selector: ".flex.w-full .line-clamp-1" }).closest(".flex.w-full") as HTMLElement;
const my_sets = () => [...document.querySelectorAll(".flex.w-full.max-w-full .line-clamp-1")].map((e) => e.textContent);
const disabled = () => [...document.querySelectorAll("button.btn-disabled .line-clamp-1")].map((e) => e.textContent);
const faded = () => [...document.querySelectorAll("button .opacity-30")].map((e) => e.parentElement!.textContent);

describe("ColorsTab", () => {
  it("with no sets of its own: all 36 ready-made items and the empty note; System is the one on", async () => {
    render_in_interface(() => <ColorsTab />);
    await settle();
    expect(document.querySelectorAll(".grid.grid-cols-3 > button")).toHaveLength(36);
    expect(screen.getByText("You have not made any colors yet")).toBeInTheDocument();
    expect(screen.getByText("New colors")).toBeInTheDocument();
    expect(disabled()).toEqual(["System"]);
    expect(faded()).toEqual(["System"]);
    expect(ready("System").className).toBe("btn btn-soft text-left pl-2 justify-start text-xs btn-disabled");
    expect(ready("Dark").querySelector("[data-theme]")!.getAttribute("data-theme")).toBe("dark");
  });

  it("a ready-made item puts its colours on", async () => {
    const h = render_in_interface(() => <ColorsTab />);
    fireEvent.click(ready("Dark"));
    await waitFor(() => expect(disabled()).toEqual(["Dark"]));
    expect(calls_of(h.bridge, "look.setColors")).toEqual([{ kind: "built_in", id: "Dark" }]);
    expect(h.state.config.theme).toEqual({ BuiltIn: "Dark" });
  });

  it("lists the sets newest first and puts one on by its id", async () => {
    const h = render_in_interface(() => <ColorsTab />, { bridge: with_sets() });
    expect(my_sets()).toEqual(["Sunset", "Ocean"]);
    expect(screen.queryByText("You have not made any colors yet")).toBeNull();
    fireEvent.click(within(set_row("Ocean")).getAllByRole("button")[0]!);
    await waitFor(() => expect(disabled()).toEqual(["Ocean"]));
    expect(calls_of(h.bridge, "look.setColors")).toEqual([{ kind: "custom", id: OCEAN }]);
    expect(set_row("Ocean").querySelector("[data-theme]")!.getAttribute("data-theme")).toBe(OCEAN);
    expect(set_row("Ocean").querySelector("[data-theme]")!.getAttribute("style")).toBe("--color-primary: #123456;");
  });

  it("editing the older set moves it to the top", async () => {
    const h = render_in_interface(() => <ColorsTab />, { bridge: with_sets() });
    fireEvent.click(within(set_row("Ocean")).getByText("Edit"));
    expect(screen.getByText("Edit colors")).toBeInTheDocument();
    fireEvent.click(screen.getByText("Save"));
    await waitFor(() => expect(my_sets()).toEqual(["Ocean", "Sunset"]));
    await waitFor(() => expect(screen.queryByText("Edit colors")).toBeNull());
    expect(calls_of(h.bridge, "colors.save")[0]!.id).toBe(OCEAN);
  });

  it("the colours of the theme in use cannot be deleted; without an active theme they can, and System goes on", async () => {
    const bridge = with_sets();
    bridge.state.config.config.theme = { Custom: OCEAN };
    bridge.state.config.config.active_theme_id = "m1";
    bridge.state.saved_themes.saved_themes.themes.push(saved_theme("m1", "Harbour", "mine", { custom: { css: "--color-primary: #123456;" } }));
    const h = render_in_interface(() => <ColorsTab />, { bridge });
    await settle();
    fireEvent.click(within(set_row("Ocean")).getByText("Delete"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(h.state.notices.map((n) => [n.message, n.kind])).toEqual([
      ["These colors belong to the theme you are using. Pick other colors first, then delete them.", "success"],
    ]);

    h.bridge.push("config", h.bridge.change_config((c) => (c.active_theme_id = null)));
    await settle();
    fireEvent.click(within(set_row("Ocean")).getByText("Delete"));
    const dialog = screen.getByRole("dialog", { name: "Delete Ocean?" });
    fireEvent.click(within(dialog).getByText("Delete"));
    await waitFor(() => expect(my_sets()).toEqual(["Sunset"]));
    await waitFor(() => expect(h.state.config.theme).toEqual({ BuiltIn: "System" }));
  });

  it("a set's menu entries are reached by Tab and chosen by Enter", async () => {
    render_in_interface(() => <ColorsTab />, { bridge: with_sets() });
    await settle();
    within(set_row("Ocean")).getByRole("button", { name: "More for Ocean" }).focus();
    await userEvent.tab();
    await userEvent.tab();
    expect(document.activeElement?.textContent).toBe("Edit");
    await userEvent.tab();
    expect(document.activeElement?.textContent).toBe("Delete");
    await userEvent.tab({ shift: true });
    await userEvent.keyboard("{Enter}");
    expect(screen.getByText("Edit colors")).toBeInTheDocument();
  });

  it("deleting a set not in use keeps the colours on; cancelling deletes nothing", async () => {
    const bridge = with_sets();
    bridge.state.config.config.theme = { BuiltIn: "Nord" };
    const h = render_in_interface(() => <ColorsTab />, { bridge });
    fireEvent.click(within(set_row("Sunset")).getByText("Delete"));
    fireEvent.click(within(screen.getByRole("dialog")).getByText("Cancel"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(calls_of(h.bridge, "colors.delete")).toEqual([]);
    fireEvent.click(within(set_row("Sunset")).getByText("Delete"));
    fireEvent.click(within(screen.getByRole("dialog")).getByText("Delete"));
    await waitFor(() => expect(my_sets()).toEqual(["Ocean"]));
    expect(h.state.config.theme).toEqual({ BuiltIn: "Nord" });
  });
});
