import { screen } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { default_logo_customization } from "../bridge/defaults";
import type { LogoCustomization } from "../bridge/protocol";
import { render_in_interface } from "../test-utils";
import { Logo, logo_edges, logo_style } from "./Logo";

const custom = (overrides: Partial<LogoCustomization> = {}): LogoCustomization => ({
  ...default_logo_customization(),
  border_color: "red",
  text_color: "blue",
  shadow_color: "green",
  background_color: "white",
  muted_background: "gray",
  ...overrides,
});

describe("logo_style", () => {
  it("without a customisation, sound on and no key held: raised on the primary shadow", () => {
    const look = logo_style(undefined, true, false);
    expect(look.class).toBe("border-primary text-primary bg-transparent");
    expect(look.style).toBe(
      `${logo_edges("revert-layer")}; color: revert-layer; background: revert-layer; background-color: oklch(from var(--color-primary) l c h / 0.05); box-shadow: 0 5px 0 var(--color-primary)`,
    );
  });

  it.each([
    ["key held", undefined, true, true, "logo-pressed border-primary text-primary bg-transparent"],
    [
      "sound off",
      undefined,
      false,
      false,
      "logo-pressed border-primary text-primary bg-transparent logo-muted opacity-50",
    ],
    ["customised, sound on", custom(), true, false, ""],
    ["customised, muted, not dimmed", custom(), false, false, "logo-pressed logo-muted"],
    [
      "customised, muted, dimmed",
      custom({ dimmed_when_muted: true }),
      false,
      false,
      "logo-pressed logo-muted opacity-50",
    ],
  ])("%s gives class %j", (_name, customization, sound_on, pressed, expected) => {
    expect(logo_style(customization, sound_on, pressed).class).toBe(expected);
  });

  it("drops the shadow while pressed", () => {
    expect(logo_style(undefined, true, true).style).toMatch(/box-shadow: revert-layer$/);
    expect(logo_style(custom(), true, true).style).toMatch(/box-shadow: revert-layer$/);
  });

  it("builds a customised style from the customisation's colours", () => {
    expect(logo_style(custom(), true, false).style).toBe(
      "border-top-color: red; border-right-color: red; border-bottom-color: red; border-left-color: red; color: blue; background: revert-layer; background-color: white; box-shadow: 0 5px 0 green",
    );
  });

  it.each([
    ["image with its flag off", custom({ background_image: "/custom-images/a.png" }), true, "background-color: white"],
    ["flag on without an image", custom({ use_background_image: true }), true, "background-color: white"],
    [
      "image in use",
      custom({ background_image: "/custom-images/a.png", use_background_image: true }),
      true,
      "background: url('/custom-images/a.png') center / cover",
    ],
    [
      "muted uses the muted fields",
      custom({ muted_background_image: "/custom-images/m.png", use_muted_background_image: true }),
      false,
      "background: url('/custom-images/m.png') center / cover",
    ],
    [
      "muted colour",
      custom({ background_image: "/custom-images/a.png", use_background_image: true }),
      false,
      "background-color: gray",
    ],
  ])("%s", (_name, customization, sound_on, expected) => {
    expect(logo_style(customization, sound_on, false).style).toContain(expected);
  });

  it("keeps a quote in an image reference inside the url string", () => {
    const look = logo_style(
      custom({ background_image: "x'); color: red; ('", use_background_image: true }),
      true,
      false,
    );
    expect(look.style).toContain("url('x\\27 ); color: red; (\\27 ')");
  });
});

describe("Logo", () => {
  it("sinks while the pushed key state says a key is held and rises on release", () => {
    const { bridge } = render_in_interface(() => <Logo />);
    const logo = screen.getByText("Clackwave");
    expect(logo.className).toBe(
      "logo select-none border-4 font-black py-6 px-8 pt-7 text-5xl rounded-box flex justify-center items-center border-primary text-primary bg-transparent",
    );
    // Nothing eases between the two looks.
    expect(logo.className).not.toMatch(/transition|duration/);
    expect(logo.getAttribute("style")).not.toContain("transition");
    const style = logo.getAttribute("style");
    bridge.push("keyState", { last_key: "KeyA", pressed: true });
    expect(logo.className).toMatch(/ border-primary text-primary bg-transparent logo-pressed$/);
    // A key changes the class alone; the sinking class drops the shadow.
    expect(logo.getAttribute("style")).toBe(style);
    bridge.push("keyState", { last_key: "KeyA", pressed: false });
    expect(logo.className).not.toContain("logo-pressed");
    expect(logo.getAttribute("style")).toBe(style);
  });

  it("follows the sound switch and the logo customisation from the settings", () => {
    const { bridge } = render_in_interface(() => <Logo />);
    const logo = screen.getByText("Clackwave");
    bridge.push(
      "config",
      bridge.change_config((c) => (c.enable_sound = false)),
    );
    expect(logo.className).toContain("logo-muted opacity-50");
    // Muted, the cap is down already: a held key changes nothing.
    const muted = logo.className;
    bridge.push("keyState", { last_key: "KeyA", pressed: true });
    expect(logo.className).toBe(muted);
    expect(logo.className.match(/logo-pressed/g)).toHaveLength(1);
    bridge.push("keyState", { last_key: "KeyA", pressed: false });
    bridge.push(
      "config",
      bridge.change_config((c) => {
        c.enable_sound = true;
        c.enable_logo_customization = true;
        c.logo_customization.text_color = "rgb(1, 2, 3)";
      }),
    );
    expect(logo.className.endsWith("items-center ")).toBe(true);
    expect(logo.style.color).toBe("rgb(1, 2, 3)");
  });

  it("puts a colour that is not one back to the theme's own instead of into the style", () => {
    const { bridge } = render_in_interface(() => <Logo />);
    const logo = screen.getByText("Clackwave");
    bridge.push(
      "config",
      bridge.change_config((c) => {
        c.enable_logo_customization = true;
        c.logo_customization.text_color = "red; background-image: url(https://example.com/x.png)";
        c.logo_customization.border_color = "blue";
      }),
    );
    expect(logo.getAttribute("style")).not.toContain("example.com");
    expect(logo.getAttribute("style")).toContain("color: revert-layer");
    expect(logo.style.borderTopColor).toBe("blue");
  });
});
