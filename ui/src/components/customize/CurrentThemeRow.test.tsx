import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { default_snapshot } from "../../bridge/defaults";
import { create_mock_bridge } from "../../bridge/mock";
import { saved_theme } from "../../bridge/mock_records";
import type { AppConfig, UiSnapshot } from "../../bridge/protocol";
import { calls_of, render_in_interface, settle } from "../../test-utils";
import { CurrentThemeRow } from "./CurrentThemeRow";

const OCEAN = "0b6f3c1e-7a51-4c7e-9d2e-4f1a2b3c4d5e";

function with_state(change: (config: AppConfig, snapshot: UiSnapshot) => void) {
  const snapshot = default_snapshot();
  snapshot.themes_config.themes_config.custom_themes[OCEAN] = {
    id: OCEAN,
    name: "Ocean",
    description: "",
    css: "--color-primary: #0077be;\n--color-secondary: #00a8cc;",
    created_at: "2026-01-01T00:00:00Z",
    updated_at: "2026-01-01T00:00:00Z",
    is_built_in: false,
  };
  change(snapshot.config.config, snapshot);
  return create_mock_bridge({ snapshot });
}

const swatch = () => document.querySelector(".card .grid.grid-cols-2") as HTMLElement;

describe("CurrentThemeRow", () => {
  it.each<[string, (config: AppConfig, snapshot: UiSnapshot) => void, string, string, string]>([
    ["the default settings", () => {}, "Default", "light", ""],
    ["Dark without an active theme", (c) => (c.theme = { BuiltIn: "Dark" }), "Dark", "dark", ""],
    ["System with the logo customised", (c) => (c.enable_logo_customization = true), "System", "light", ""],
    [
      "custom colours named Ocean",
      (c) => (c.theme = { Custom: OCEAN }),
      "Ocean",
      OCEAN,
      "--color-primary: #0077be; --color-secondary: #00a8cc;",
    ],
    ["custom colours that were removed", (c) => (c.theme = { Custom: "gone" }), "System", "light", ""],
    [
      "an active saved theme",
      (c, s) => {
        c.theme = { Custom: OCEAN };
        c.active_theme_id = "saved-1";
        s.saved_themes.saved_themes.themes.push(saved_theme("saved-1", "Harbour", "mine", { built_in: "Dim" }));
      },
      "Harbour",
      OCEAN,
      "--color-primary: #0077be; --color-secondary: #00a8cc;",
    ],
    ["an active starter theme", (c) => (c.active_theme_id = "starter:rgb-night"), "RGB Night", "light", ""],
  ])("with %s", async (_case, change, name, data_theme, style) => {
    render_in_interface(() => <CurrentThemeRow />, { bridge: with_state(change) });
    await waitFor(() => expect(screen.getByText(name)).toBeInTheDocument());
    expect(swatch().getAttribute("data-theme")).toBe(data_theme);
    expect(swatch().getAttribute("style") ?? "").toBe(style);
    expect([...swatch().children].map((dot) => dot.className)).toEqual([
      "bg-primary size-2 rounded-full",
      "bg-secondary size-2 rounded-full",
      "bg-warning size-2 rounded-full",
      "bg-success size-2 rounded-full",
    ]);
  });

  it("follows the settings: the swatch at once, the name with the active theme", async () => {
    const h = render_in_interface(() => <CurrentThemeRow />);
    await settle();
    h.bridge.push(
      "config",
      h.bridge.change_config((c) => (c.theme = { BuiltIn: "Cupcake" })),
    );
    await waitFor(() => expect(swatch().getAttribute("data-theme")).toBe("cupcake"));
    expect(screen.getByText("Cupcake")).toBeInTheDocument();
  });

  it("shares one look at a time and is ready again when the share ended", async () => {
    const h = render_in_interface(() => <CurrentThemeRow />);
    let finish!: () => void;
    h.bridge.override("themes.shareCurrent", () => new Promise<null>((resolve) => (finish = () => resolve(null))));
    const share = screen.getByRole("button", { name: /Share/ }) as HTMLButtonElement;
    fireEvent.click(share);
    fireEvent.click(share);
    await settle();
    expect(share.disabled).toBe(true);
    expect(share.querySelector(".loading-spinner")).not.toBeNull();
    expect(calls_of(h.bridge, "themes.shareCurrent")).toHaveLength(1);
    finish();
    await waitFor(() => expect(share.disabled).toBe(false));
    expect(share.querySelector(".loading-spinner")).toBeNull();
    expect(share.querySelector("svg")).not.toBeNull();
  });

  it("Import asks the back end for a theme file; Find more opens the gallery", async () => {
    const h = render_in_interface(() => <CurrentThemeRow />);
    fireEvent.click(screen.getByRole("button", { name: /Import/ }));
    await waitFor(() => expect(calls_of(h.bridge, "themes.pickFile")).toEqual([{}]));
    const find_more = screen.getByText("Find more").closest("a")!;
    await waitFor(() =>
      expect(find_more.getAttribute("href")).toBe(
        "https://clackwave.app/themes?utm_source=clackwave&utm_medium=app&utm_campaign=theme_creator",
      ),
    );
    expect(find_more.getAttribute("target")).toBe("_blank");
    expect(find_more.getAttribute("rel")).toBe("noopener noreferrer");
  });
});
