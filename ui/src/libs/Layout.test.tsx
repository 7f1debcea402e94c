import { beforeEach, describe, expect, it } from "vitest";
import { default_background_customization, empty_themes_config } from "../bridge/defaults";
import type { BackgroundCustomization, Theme } from "../bridge/protocol";
import { fake_animations, render_in_interface, settle } from "../test-utils";
import { background_css, Layout } from "./Layout";
import { reset_theme_state } from "./theme";

const bg = (overrides: Partial<BackgroundCustomization>): BackgroundCustomization => ({
  ...default_background_customization(),
  ...overrides,
});

describe("background_css", () => {
  it.each([
    [
      "off, even with an image in use",
      false,
      bg({ background_image: "/custom-images/a.png", use_image: true }),
      "background: revert-layer;",
    ],
    [
      "image in use",
      true,
      bg({ background_image: "/custom-images/a.png", use_image: true }),
      'background: url("/custom-images/a.png") center center / cover no-repeat;',
    ],
    [
      "image not in use: the colour",
      true,
      bg({ background_image: "/custom-images/a.png", background_color: " red " }),
      "background: revert-layer; background-color:  red ;",
    ],
    [
      "blank colour",
      true,
      bg({ background_image: "/custom-images/a.png", background_color: "   " }),
      "background: revert-layer;",
    ],
    [
      "a quote in the reference stays inside the string",
      true,
      bg({ background_image: 'a") ; x: ("', use_image: true }),
      'background: url("a\\22 ) ; x: (\\22 ") center center / cover no-repeat;',
    ],
  ])("%s", (_name, enabled, background, expected) => {
    expect(background_css(enabled, background)).toBe(expected);
  });
});

describe("Layout", () => {
  beforeEach(reset_theme_state);

  const colours = () => {
    const list = empty_themes_config();
    list.custom_themes.abc = {
      id: "abc",
      name: "Mine",
      description: "",
      css: "",
      created_at: "",
      updated_at: "",
      is_built_in: false,
    };
    return list;
  };

  it("frames the page and wears the theme of the settings", async () => {
    const { bridge, result } = render_in_interface(
      () => (
        <Layout>
          <p>page</p>
        </Layout>
      ),
      {
        snapshot: { themes_config: { revision: 1, themes_config: colours() } },
      },
    );
    const frame = result.container.firstElementChild as HTMLElement;
    expect(frame.className).toBe("h-screen flex flex-col");
    expect(frame.dataset.theme).toBe("light");
    expect(result.getByText("page").parentElement!.className).toBe("flex-1 overflow-auto pb-28 px-8 pt-20");

    const set_theme = (theme: Theme) =>
      bridge.push(
        "config",
        bridge.change_config((c) => (c.theme = theme)),
      );
    set_theme({ Custom: "abc" });
    expect(frame.dataset.theme).toBe("custom-abc");
    set_theme({ Custom: "missing" });
    expect(frame.dataset.theme).toBe("light");
    set_theme({ BuiltIn: "Dark" });
    expect(frame.dataset.theme).toBe("dark");
    await settle();
    expect(bridge.log.map((l) => l.text)).toEqual([
      "🎨 Theme applied: BuiltIn(System) -> DaisyUI: light",
      '🎨 Theme applied: Custom("abc") -> DaisyUI: custom-abc',
      '🎨 Theme applied: Custom("missing") -> DaisyUI: light',
      "🎨 Theme applied: BuiltIn(Dark) -> DaisyUI: dark",
    ]);
    expect(bridge.log.every((l) => l.level === "debug")).toBe(true);
  });

  it("falls back to light when the custom entry is removed from the colours list", () => {
    const { bridge, result } = render_in_interface(() => <Layout>{null}</Layout>, {
      snapshot: { themes_config: { revision: 1, themes_config: colours() } },
    });
    bridge.push(
      "config",
      bridge.change_config((c) => (c.theme = { Custom: "abc" })),
    );
    const frame = result.container.firstElementChild as HTMLElement;
    expect(frame.dataset.theme).toBe("custom-abc");
    bridge.push("themesConfig", { revision: 2, themes_config: empty_themes_config() });
    expect(frame.dataset.theme).toBe("light");
  });

  it("logs nothing when a settings change leaves the theme alone, and sets the background", async () => {
    const { bridge, result } = render_in_interface(() => <Layout>{null}</Layout>);
    await settle();
    bridge.log.length = 0;
    bridge.push(
      "config",
      bridge.change_config((c) => {
        c.enable_background_customization = true;
        c.background_customization.background_color = "rgb(10, 20, 30)";
      }),
    );
    await settle();
    expect(bridge.log).toEqual([]);
    expect((result.container.firstElementChild as HTMLElement).style.backgroundColor).toBe("rgb(10, 20, 30)");
  });

  it("finishes the transitions running once a theme switch is styled", async () => {
    let frame: HTMLElement | undefined;
    let later: Animation[] = [];
    const page = fake_animations(() => (frame?.dataset.theme === "dark" ? [eased, spinner] : [spinner, ...later]));
    const eased = page.transition();
    const spinner = page.animation();
    try {
      const { bridge, result } = render_in_interface(() => <Layout>{null}</Layout>);
      frame = result.container.firstElementChild as HTMLElement;
      await settle();
      bridge.push(
        "config",
        bridge.change_config((c) => (c.theme = { BuiltIn: "Dark" })),
      );
      await settle();
      expect(eased.finish).toHaveBeenCalledOnce();
      expect(spinner.finish).not.toHaveBeenCalled();
      // A change that leaves the theme alone finishes nothing.
      later = [page.transition()];
      bridge.push(
        "config",
        bridge.change_config((c) => (c.floating_dock = true)),
      );
      await settle();
      expect(later[0]!.finish).not.toHaveBeenCalled();
    } finally {
      page.restore();
    }
  });
});
