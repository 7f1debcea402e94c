import { describe, expect, it } from "vitest";
import {
  default_background_customization,
  default_config,
  default_logo_customization,
  empty_themes_config,
} from "../bridge/defaults";
import { describe_theme_parts, look_on_screen, merge_look_parts, usable_parts, type ThemeLook } from "./theme_parts";

const logo = { ...default_logo_customization(), border_color: "red" };
const background = default_background_customization();

describe("look_on_screen", () => {
  it("takes the logo and background only while their switches are on, and custom colours from the list", () => {
    const config = {
      ...default_config(),
      theme: { Custom: "c1" },
      enable_logo_customization: true,
      logo_customization: logo,
    };
    const themes = {
      ...empty_themes_config(),
      custom_themes: {
        c1: {
          id: "c1",
          name: "Mine",
          description: "",
          css: "--color-primary: red;",
          created_at: "",
          updated_at: "",
          is_built_in: false,
        },
      },
    };
    expect(look_on_screen(config, themes)).toEqual({
      colors: { custom: { css: "--color-primary: red;" } },
      logo,
      background: null,
    });
    expect(look_on_screen({ ...config, theme: { Custom: "gone" } }, themes).colors).toEqual({ built_in: "System" });
  });
});

describe("merge_look_parts", () => {
  it("takes each chosen part from the offer", () => {
    const current: ThemeLook = { colors: { built_in: "Light" }, logo: null, background };
    const offered: ThemeLook = { colors: { built_in: "Dark" }, logo, background: null };
    expect(merge_look_parts(current, offered, { colors: false, logo: true, background: true })).toEqual({
      colors: { built_in: "Light" },
      logo,
      background: null,
    });
  });
});

describe("describe_theme_parts", () => {
  it.each([
    [
      "colours only",
      { colors: { built_in: "Dark" }, logo: null, background: null },
      false,
      [
        ["Colors: Dark", null, true],
        ["Logo", "Not in this theme. Yours stays as it is.", false],
        ["Background", "Not in this theme. Yours stays as it is.", false],
      ],
    ],
    [
      "everything, replacing what is on",
      {
        colors: { custom: { css: "" } },
        logo: { ...logo, use_muted_background_image: true },
        background: { ...background, use_image: true },
      },
      true,
      [
        ["Colors: Custom colors", null, true],
        ["Logo with images", "Replaces your logo", true],
        ["Background image", "Replaces your background", true],
      ],
    ],
    [
      "logo style and colour while yours are off",
      { colors: { built_in: "Cmyk" }, logo, background },
      false,
      [
        ["Colors: Cmyk", null, true],
        ["Logo style", null, true],
        ["Background color", null, true],
      ],
    ],
  ] as [string, ThemeLook, boolean, [string, string | null, boolean][]][])("%s", (_name, look, on, rows) => {
    const config = { ...default_config(), enable_logo_customization: on, enable_background_customization: on };
    expect(describe_theme_parts(look, config).map((r) => [r.title, r.note, r.available])).toEqual(rows);
  });

  it("counts a ticked part only when the theme has it", () => {
    expect(
      usable_parts(
        { colors: { built_in: "Dark" }, logo: null, background },
        { colors: false, logo: true, background: true },
      ),
    ).toEqual({ colors: false, logo: false, background: true });
  });
});
