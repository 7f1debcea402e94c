import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { default_snapshot } from "../../../bridge/defaults";
import { create_mock_bridge, type MockBridge } from "../../../bridge/mock";
import { saved_theme } from "../../../bridge/mock_records";
import type { AppConfig, BuiltInTheme } from "../../../bridge/protocol";
import { calls_of, render_in_interface, settle } from "../../../test-utils";
import { ColorsTab } from "./ColorsTab";

const OCEAN = "0b6f3c1e-7a51-4c7e-9d2e-4f1a2b3c4d5e";
const SUNSET = "1c7a4d2f-8b62-4d8f-ae3f-5a2b3c4d5e6f";

function with_sets(change: (config: AppConfig) => void = () => {}): MockBridge {
  const snapshot = default_snapshot();
  const list = snapshot.themes_config.themes_config.custom_themes;
  const entry = (id: string, name: string, updated_at: string) =>
    (list[id] = {
      id,
      name,
      description: "",
      css: "--color-primary: #123456;",
      created_at: updated_at,
      updated_at,
      is_built_in: false,
    });
  entry(OCEAN, "Ocean", "2026-01-01T10:00:00Z");
  entry(SUNSET, "Sunset", "2026-01-01T11:00:00Z");
  change(snapshot.config.config);
  const bridge = create_mock_bridge({ snapshot });
  // The back end puts the colours on and answers with the settings.
  bridge.override("look.setColors", ({ kind, id }) =>
    bridge.change_config((c) => (c.theme = kind === "built_in" ? { BuiltIn: id as BuiltInTheme } : { Custom: id })),
  );
  return bridge;
}

/** The colours list as the back end changed it, pushed. */
function change_sets(bridge: MockBridge, change: (sets: Record<string, { updated_at: string }>) => void): void {
  const list = bridge.records.snapshot.themes_config;
  change(list.themes_config.custom_themes);
  list.revision += 1;
  bridge.push("themesConfig", list);
}

const ready = (name: string) =>
  screen.getByText(name, { selector: ".grid.grid-cols-3 .line-clamp-1" }).closest("button") as HTMLButtonElement;
const set_row = (name: string) =>
  screen.getByText(name, { selector: ".flex.w-full .line-clamp-1" }).closest(".flex.w-full") as HTMLElement;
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
    const h = render_in_interface(() => <ColorsTab />, { bridge: with_sets() });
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
    // The back end saves the set, which makes it the newest.
    h.bridge.override("colors.save", ({ id, css }) => {
      change_sets(h.bridge, (sets) => (sets[id!]!.updated_at = "2026-01-02T10:00:00Z"));
      return { id: id!, css, config: h.bridge.records.snapshot.config };
    });
    fireEvent.click(within(set_row("Ocean")).getByText("Edit"));
    expect(screen.getByText("Edit colors")).toBeInTheDocument();
    fireEvent.click(screen.getByText("Save"));
    await waitFor(() => expect(my_sets()).toEqual(["Ocean", "Sunset"]));
    await waitFor(() => expect(screen.queryByText("Edit colors")).toBeNull());
    expect(calls_of(h.bridge, "colors.save")[0]!.id).toBe(OCEAN);
  });

  it("the colours of the theme in use cannot be deleted; without an active theme they can, and System goes on", async () => {
    const bridge = with_sets((c) => {
      c.theme = { Custom: OCEAN };
      c.active_theme_id = "m1";
    });
    bridge.records.snapshot.saved_themes.saved_themes.themes.push(
      saved_theme("m1", "Harbour", "mine", { custom: { css: "--color-primary: #123456;" } }),
    );
    // The back end removes the set and puts System colours on where it was used.
    bridge.override("colors.delete", ({ id }) => {
      change_sets(bridge, (sets) => delete sets[id]);
      return bridge.change_config((c) => (c.theme = { BuiltIn: "System" }));
    });
    const h = render_in_interface(() => <ColorsTab />, { bridge });
    await settle();
    fireEvent.click(within(set_row("Ocean")).getByText("Delete"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(h.state.notices.map((n) => [n.message, n.kind])).toEqual([
      ["These colors belong to the theme you are using. Pick other colors first, then delete them.", "success"],
    ]);

    h.bridge.push(
      "config",
      h.bridge.change_config((c) => (c.active_theme_id = null)),
    );
    await settle();
    fireEvent.click(within(set_row("Ocean")).getByText("Delete"));
    const dialog = screen.getByRole("dialog", { name: "Delete Ocean?" });
    fireEvent.click(within(dialog).getByText("Delete"));
    await waitFor(() => expect(my_sets()).toEqual(["Sunset"]));
    expect(calls_of(h.bridge, "colors.delete")).toEqual([{ id: OCEAN }]);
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

  it("deleting a set not in use asks first; cancelling deletes nothing", async () => {
    const bridge = with_sets((c) => (c.theme = { BuiltIn: "Nord" }));
    bridge.override("colors.delete", ({ id }) => {
      change_sets(bridge, (sets) => delete sets[id]);
      return bridge.records.snapshot.config;
    });
    const h = render_in_interface(() => <ColorsTab />, { bridge });
    fireEvent.click(within(set_row("Sunset")).getByText("Delete"));
    fireEvent.click(within(screen.getByRole("dialog")).getByText("Cancel"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(calls_of(h.bridge, "colors.delete")).toEqual([]);
    fireEvent.click(within(set_row("Sunset")).getByText("Delete"));
    fireEvent.click(within(screen.getByRole("dialog")).getByText("Delete"));
    await waitFor(() => expect(my_sets()).toEqual(["Ocean"]));
    expect(calls_of(h.bridge, "colors.delete")).toEqual([{ id: SUNSET }]);
    expect(disabled()).toEqual(["Nord"]);
  });
});
