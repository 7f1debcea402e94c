import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { default_snapshot } from "../../bridge/defaults";
import { create_mock_bridge, type MockBridge } from "../../bridge/mock";
import { saved_theme } from "../../bridge/mock_records";
import type { SavedTheme, ThemeRefKind } from "../../bridge/protocol";
import { calls_of, render_in_interface, settle } from "../../test-utils";
import { ThemesTab } from "./ThemesTab";

function with_themes(...themes: SavedTheme[]): MockBridge {
  const snapshot = default_snapshot();
  snapshot.saved_themes.saved_themes.themes.push(...themes);
  return create_mock_bridge({ snapshot });
}

/** Has the back end put each selected theme on (the Default look for "default"). */
function puts_themes_on(bridge: MockBridge): void {
  const active_id = (kind: ThemeRefKind, id: string) =>
    kind === "default" ? null : kind === "starter" ? `starter:${id}` : id;
  bridge.override("themes.select", ({ kind, id }) => ({
    changed: true,
    config: bridge.change_config((c) => (c.active_theme_id = active_id(kind, id))),
  }));
}

/** The saved themes as the back end changed them, pushed. */
function push_saved_themes(bridge: MockBridge, themes: SavedTheme[]): void {
  const store = bridge.records.snapshot.saved_themes;
  store.saved_themes.themes = themes;
  store.revision += 1;
  bridge.push("savedThemes", store);
}

async function render_tab(bridge: MockBridge = create_mock_bridge()) {
  const h = render_in_interface(() => <ThemesTab />, { bridge });
  await waitFor(() => expect(screen.getByText("Retro Beige")).toBeInTheDocument());
  return h;
}

/** Each shown section: its title and its cards' names, "Find more" where the card is. */
function sections(): [string, string[]][] {
  return [...document.querySelectorAll(".text-xs.font-semibold")].map((title) => [
    title.textContent!,
    [...title.nextElementSibling!.children].map((child) =>
      child.tagName === "A" ? "Find more" : child.querySelector("button")!.getAttribute("title")!,
    ),
  ]);
}
const card = (name: string) => screen.getByRole("button", { name });
const menu_of = (name: string) => {
  (card(name).parentElement!.querySelector('[title="More"]') as HTMLElement).focus();
  return [...card(name).parentElement!.querySelectorAll(".dropdown-content a")] as HTMLElement[];
};
const choose = (name: string, entry: string) => fireEvent.click(menu_of(name).find((a) => a.textContent === entry)!);
const active_cards = () =>
  [...document.querySelectorAll('button[aria-pressed="true"]')].map((b) => b.getAttribute("title"));
const READY = ["Default", "Retro Beige", "Midnight Blue", "RGB Night", "Rainy Cafe"];

describe("ThemesTab", () => {
  it.each<[string, SavedTheme[], [string, string[]][]]>([
    ["no saved themes", [], [["Ready-made", [...READY, "Find more"]]]],
    [
      "only imported themes",
      [saved_theme("i1", "Night Owl", "imported", { built_in: "Night" })],
      [
        ["Ready-made", READY],
        ["Installed", ["Night Owl", "Find more"]],
      ],
    ],
    [
      "themes of every kind, newest first, equal times in store order",
      [
        saved_theme("m1", "Ten", "mine", { built_in: "Dim" }, "2026-01-01T10:00:00Z"),
        saved_theme("l1", "From the library", "library", { built_in: "Nord" }, "2026-01-01T09:00:00Z"),
        saved_theme("m2", "Eleven", "mine", { built_in: "Dim" }, "2026-01-01T11:00:00Z"),
        saved_theme("m3", "Also ten", "mine", { built_in: "Dim" }, "2026-01-01T10:00:00Z"),
      ],
      [
        ["Ready-made", READY],
        ["My themes", ["Eleven", "Ten", "Also ten"]],
        ["Installed", ["From the library", "Find more"]],
      ],
    ],
    [
      "mine only",
      [saved_theme("m1", "Mine", "mine", { built_in: "Dim" })],
      [
        ["Ready-made", READY],
        ["My themes", ["Mine", "Find more"]],
      ],
    ],
  ])("with %s", async (_case, themes, expected) => {
    await render_tab(with_themes(...themes));
    expect(sections()).toEqual(expected);
  });

  it("shows the cards that fill the window at once and the rest over the next frames, in order", async () => {
    const themes = Array.from({ length: 80 }, (_, i) =>
      saved_theme(
        `m${i}`,
        `Theme ${i}`,
        "mine",
        { built_in: "Dim" },
        new Date(Date.UTC(2026, 0, 1, 0, i)).toISOString(),
      ),
    );
    render_in_interface(() => <ThemesTab />, { bridge: with_themes(...themes) });
    // 1024 x 768: five columns of at least 10rem, four rows of at least
    // 150 px below the page's first 300 px.
    expect(document.querySelectorAll("button.card")).toHaveLength(20);
    await waitFor(() => expect(document.querySelectorAll("button.card")).toHaveLength(85), { timeout: 15000 });
    expect(sections()).toEqual([
      ["Ready-made", READY],
      ["My themes", [...themes.map((t) => t.name).reverse(), "Find more"]],
    ]);
  });

  it("keeps a card it has shown when the starter themes come in ahead of it", async () => {
    const themes = Array.from({ length: 18 }, (_, i) =>
      saved_theme(
        `m${i}`,
        `Theme ${i}`,
        "mine",
        { built_in: "Dim" },
        new Date(Date.UTC(2026, 0, 1, 0, i)).toISOString(),
      ),
    );
    const bridge = with_themes(...themes);
    let answer_starters = () => {};
    const starters = bridge.records.starters;
    bridge.override("themes.starters", () => new Promise((resolve) => (answer_starters = () => resolve(starters))));
    render_in_interface(() => <ThemesTab />, { bridge });
    // Default and the 18 saved themes fit the first 20 cards.
    const oldest = card("Theme 0");
    answer_starters();
    await waitFor(() => expect(screen.getByText("Retro Beige")).toBeInTheDocument());
    expect(card("Theme 0")).toBe(oldest);
  });

  it("menus: all four for mine, no Rename for library, Share and Duplicate for built-in looks", async () => {
    await render_tab(
      with_themes(
        saved_theme("m1", "Mine", "mine", { built_in: "Dim" }),
        saved_theme("l1", "Lib", "library", { built_in: "Nord" }),
      ),
    );
    const texts = (name: string) => menu_of(name).map((a) => a.textContent);
    expect(texts("Mine")).toEqual(["Share", "Rename", "Duplicate", "Delete"]);
    expect(texts("Lib")).toEqual(["Share", "Duplicate", "Delete"]);
    expect(texts("Default")).toEqual(["Share", "Duplicate"]);
    expect(texts("RGB Night")).toEqual(["Share", "Duplicate"]);
  });

  it("marks the theme on: Default at first, then only the starter put on; none while the logo is edited", async () => {
    const h = await render_tab();
    puts_themes_on(h.bridge);
    expect(active_cards()).toEqual(["Default"]);
    fireEvent.click(card("RGB Night"));
    await waitFor(() => expect(active_cards()).toEqual(["RGB Night"]));
    expect(calls_of(h.bridge, "themes.select")).toEqual([{ kind: "starter", id: "rgb-night" }]);
    expect(h.state.notices).toHaveLength(0);
    h.bridge.push(
      "config",
      h.bridge.change_config((c) => {
        c.active_theme_id = null;
        c.theme = { BuiltIn: "System" };
        c.enable_logo_customization = true;
      }),
    );
    await waitFor(() => expect(active_cards()).toEqual([]));
  });

  it('Default: no notice when the back end changed nothing, "Default look is on." with Undo when it put Default on', async () => {
    const h = await render_tab();
    fireEvent.click(card("Default"));
    await settle();
    expect(calls_of(h.bridge, "themes.select")).toEqual([{ kind: "default", id: "" }]);
    expect(h.state.notices).toHaveLength(0);
    puts_themes_on(h.bridge);
    fireEvent.click(card("Retro Beige"));
    await waitFor(() => expect(active_cards()).toEqual(["Retro Beige"]));
    fireEvent.click(card("Default"));
    await waitFor(() =>
      expect(h.state.notices.map((n) => [n.message, n.action])).toEqual([["Default look is on.", "undo"]]),
    );
    expect(active_cards()).toEqual(["Default"]);
  });

  it("a theme without copyable colours shows the refusal as an error toast", async () => {
    const h = await render_tab();
    h.bridge.fail_next("themes.duplicate", "This theme has no colors to copy.");
    choose("Default", "Duplicate");
    await waitFor(() =>
      expect(h.state.notices.map((n) => [n.message, n.kind])).toEqual([["This theme has no colors to copy.", "error"]]),
    );
    choose("Retro Beige", "Duplicate");
    await settle();
    expect(calls_of(h.bridge, "themes.duplicate")).toEqual([
      { kind: "default", id: "" },
      { kind: "starter", id: "retro-beige" },
    ]);
    expect(h.state.notices).toHaveLength(1);
  });

  it("one share from the tab at a time", async () => {
    const h = await render_tab();
    let finish!: () => void;
    h.bridge.override("themes.share", () => new Promise<null>((resolve) => (finish = () => resolve(null))));
    choose("Default", "Share");
    choose("RGB Night", "Share");
    await settle();
    expect(calls_of(h.bridge, "themes.share")).toEqual([{ kind: "default", id: "" }]);
    finish();
    await settle();
    choose("RGB Night", "Share");
    await settle();
    expect(calls_of(h.bridge, "themes.share")).toHaveLength(2);
  });

  it("Delete asks first; Cancel and the backdrop keep the theme; deleting the active one puts Default on", async () => {
    const h = await render_tab(with_themes(saved_theme("m1", "Harbour", "mine", { built_in: "Dim" })));
    puts_themes_on(h.bridge);
    // The back end removes the theme and, as it was on, puts the Default look on.
    h.bridge.override("themes.delete", () => {
      push_saved_themes(h.bridge, []);
      return h.bridge.change_config((c) => (c.active_theme_id = null));
    });
    await settle();
    fireEvent.click(card("Harbour"));
    await waitFor(() => expect(active_cards()).toEqual(["Harbour"]));
    choose("Harbour", "Delete");
    const dialog = screen.getByRole("dialog", { name: "Delete Harbour?" });
    expect(within(dialog).getByText("This cannot be undone.")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByText("Cancel"));
    expect(screen.queryByRole("dialog")).toBeNull();
    choose("Harbour", "Delete");
    fireEvent.click(document.querySelector(".modal-backdrop")!);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(calls_of(h.bridge, "themes.delete")).toEqual([]);
    choose("Harbour", "Delete");
    fireEvent.click(within(screen.getByRole("dialog")).getByText("Delete"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(calls_of(h.bridge, "themes.delete")).toEqual([{ id: "m1" }]);
    await waitFor(() => expect(sections()).toEqual([["Ready-made", [...READY, "Find more"]]]));
    await waitFor(() => expect(active_cards()).toEqual(["Default"]));
    expect(h.state.config.active_theme_id).toBeNull();
  });

  it("Rename opens the dialog with the theme's name; a rename reaches the card", async () => {
    const h = await render_tab(with_themes(saved_theme("m1", "Harbour", "mine", { built_in: "Dim" })));
    choose("Harbour", "Rename");
    const field = screen.getByRole("textbox", { name: "Name" }) as HTMLInputElement;
    expect(field.value).toBe("Harbour");
    fireEvent.input(field, { target: { value: "  Harbour   at night " } });
    fireEvent.click(screen.getByText("Save"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls_of(h.bridge, "themes.rename")).toEqual([{ id: "m1", name: "Harbour at night" }]);
    push_saved_themes(h.bridge, [saved_theme("m1", "Harbour at night", "mine", { built_in: "Dim" })]);
    await waitFor(() => expect(card("Harbour at night")).toBeInTheDocument());
  });
});
