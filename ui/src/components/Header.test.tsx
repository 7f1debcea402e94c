import { describe, expect, it, beforeEach } from "vitest";
import { empty_themes_config } from "../bridge/defaults";
import type { ThemesConfig } from "../bridge/protocol";
import { ACTIVE_THEME, reset_theme_state } from "../libs/theme";
import { fake_animations, render_in_interface, settle } from "../test-utils";
import { CUSTOM_STYLES_ID, FONT_BLOCK, Header, injected_css } from "./Header";

const INJECT_LINE = "🎨 Header: Injecting fonts and dynamic CSS";

function colours(id: string, css: string): ThemesConfig {
  const list = empty_themes_config();
  list.custom_themes[id] = {
    id,
    name: "Mine",
    description: "",
    css,
    created_at: "",
    updated_at: "",
    is_built_in: false,
  };
  return list;
}

const injected = () => document.querySelectorAll(`#${CUSTOM_STYLES_ID}`);

describe("Header", () => {
  beforeEach(reset_theme_state);

  it("places the icon link and the stylesheet, and injects the font block with three line breaks", async () => {
    const { bridge } = render_in_interface(() => <Header />);
    await settle();
    expect(document.head.querySelector('link[rel="icon"]')?.getAttribute("type")).toBe("image/x-icon");
    expect(injected()).toHaveLength(1);
    expect(injected()[0].textContent).toBe(`${FONT_BLOCK}\n\n\n`);
    expect(bridge.log).toEqual([{ level: "debug", text: INJECT_LINE }]);
    expect(FONT_BLOCK.match(/@font-face/g)).toHaveLength(5);
  });

  it("injects the active custom colours inside their data-theme rule", async () => {
    const { bridge } = render_in_interface(() => <Header />, {
      snapshot: { themes_config: { revision: 1, themes_config: colours("abc", "--color-primary: red;") } },
    });
    ACTIVE_THEME.set({ Custom: "abc" });
    await settle();
    expect(injected()).toHaveLength(1);
    expect(injected()[0].textContent).toBe(`${FONT_BLOCK}\n[data-theme="custom-abc"] {\n--color-primary: red;\n}\n\n`);
    ACTIVE_THEME.set({ Custom: "abc" });
    await settle();
    expect(bridge.log.filter((l) => l.text === INJECT_LINE)).toHaveLength(2);
  });

  it("shows new colours of the custom theme in use at once, not the user's own CSS", async () => {
    const eased: Animation[] = [];
    const page = fake_animations(() => eased);
    try {
      const { bridge } = render_in_interface(() => <Header />, {
        snapshot: { themes_config: { revision: 1, themes_config: colours("abc", "--color-primary: red;") } },
      });
      ACTIVE_THEME.set({ Custom: "abc" });
      await settle();
      eased.push(page.transition());
      bridge.push(
        "config",
        bridge.change_config((c) => (c.custom_css = "p { margin: 0; }")),
      );
      await settle();
      expect(eased[0]!.finish).not.toHaveBeenCalled();
      bridge.push("themesConfig", { revision: 2, themes_config: colours("abc", "--color-primary: blue;") });
      await settle();
      expect(injected()[0]!.textContent).toContain("--color-primary: blue;");
      expect(eased[0]!.finish).toHaveBeenCalledOnce();
    } finally {
      page.restore();
    }
  });

  it("replaces the element when custom_css changes and keeps its text unchanged", async () => {
    const { bridge } = render_in_interface(() => <Header />);
    const css = `body::after { content: "a\\"b"; }\n/* two lines */`;
    bridge.push(
      "config",
      bridge.change_config((c) => (c.custom_css = css)),
    );
    await settle();
    expect(injected()).toHaveLength(1);
    expect(injected()[0].textContent!.endsWith(`${css}\n`)).toBe(true);
    bridge.push(
      "config",
      bridge.change_config((c) => (c.floating_dock = true)),
    );
    await settle();
    expect(bridge.log.filter((l) => l.text === INJECT_LINE)).toHaveLength(2);
  });

  it("gives no custom rule for an id the colours list lacks", () => {
    expect(injected_css({ Custom: "gone" }, colours("abc", "x: y;"), "")).toBe(`${FONT_BLOCK}\n\n\n`);
    expect(injected_css({ BuiltIn: "Dark" }, colours("abc", "x: y;"), "")).toBe(`${FONT_BLOCK}\n\n\n`);
  });

  it("removes what it placed when it goes away", async () => {
    const { result } = render_in_interface(() => <Header />);
    await settle();
    result.unmount();
    expect(injected()).toHaveLength(0);
    expect(document.head.querySelector('link[rel="icon"]')).toBeNull();
  });
});
