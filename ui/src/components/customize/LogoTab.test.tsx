import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { default_logo_customization, default_snapshot } from "../../bridge/defaults";
import { create_mock_bridge } from "../../bridge/mock";
import type { AppConfig, LogoCustomization } from "../../bridge/protocol";
import { calls_of, render_in_interface, settle } from "../../test-utils";
import { logo_preset_primary } from "../../utils/theme_looks";
import { LogoTab } from "./LogoTab";

const TINT = "oklch(from var(--color-primary) l c h / 0.05)";

function render_logo(change: (config: AppConfig) => void = () => {}) {
  const snapshot = default_snapshot();
  change(snapshot.config.config);
  const bridge = create_mock_bridge({ snapshot });
  const h = render_in_interface(() => <LogoTab />, { bridge });
  const switch_of = (title: string) =>
    within(screen.getByText(title).closest("label")!).getByRole("checkbox") as HTMLInputElement;
  const typed = (label: string) => screen.getByRole("textbox", { name: label }) as HTMLInputElement;
  const picker_name = (index: number) => document.querySelectorAll(".dropdown .truncate.w-26")[index]!.textContent;
  const logos = () =>
    [...document.querySelectorAll(".grid.grid-cols-2.gap-2.p-4 > div > div:last-child")] as HTMLElement[];
  /** Has the back end answer `method` with the logo switched as given and its record. */
  const answer = (
    method: "look.setText" | "look.setFlag" | "look.setEnabled" | "look.reset",
    enabled: boolean,
    logo?: LogoCustomization,
  ) =>
    bridge.override(method, () =>
      bridge.change_config((c) => {
        c.enable_logo_customization = enabled;
        if (logo) c.logo_customization = logo;
      }),
    );
  return { ...h, switch_of, typed, picker_name, logos, answer };
}

describe("LogoTab", () => {
  it("fresh settings: the rows show the starting preset, the preview the theme's own look", async () => {
    const t = render_logo();
    await settle();
    expect(t.switch_of("Use my own logo").checked).toBe(false);
    expect([0, 1, 2].map(t.picker_name)).toEqual(["Main color", "Main color", "Main color"]);
    expect(
      screen.getAllByRole("textbox", { name: "Pick a color" }).map((box) => (box as HTMLInputElement).value),
    ).toEqual([TINT, TINT]);
    expect(screen.getAllByText("Color").map((b) => b.className)).toEqual([
      "btn btn-sm join-item btn-active",
      "btn btn-sm join-item btn-active",
    ]);
    expect(t.switch_of("Fade the logo when sound is off").checked).toBe(true);
    const [on, off] = t.logos();
    expect(on!.className).toBe(
      "select-none border-3 font-black py-2 px-4 text-2xl rounded-box flex justify-center items-center w-full mt-1 border-primary text-primary bg-transparent",
    );
    expect(off!.className).toContain("logo-pressed border-primary text-primary bg-transparent logo-muted opacity-50");
    expect(on!.textContent).toBe("Clackwave");
  });

  it("a change while off sends the one value and shows the logo the back end turned on", async () => {
    const t = render_logo();
    t.answer("look.setText", true, { ...logo_preset_primary(), border_color: "#ff0000" });
    fireEvent.input(t.typed("Border"), { target: { value: "#ff0000" } });
    fireEvent.blur(t.typed("Border"));
    await waitFor(() => expect(t.switch_of("Use my own logo").checked).toBe(true));
    expect(calls_of(t.bridge, "look.setText")[0]).toEqual({ part: "logo", field: "border_color", value: "#ff0000" });
    expect(t.logos()[0]!.style.borderTopColor).toBe("rgb(255, 0, 0)");
  });

  it("stored values that differ from the default are shown while off and come back unchanged", async () => {
    const t = render_logo((c) => (c.logo_customization = { ...default_logo_customization(), text_color: "#00ff00" }));
    await settle();
    expect(t.picker_name(0)).toBe("Text");
    expect(t.typed("Text").value).toBe("#00ff00");
    t.answer("look.setEnabled", true);
    fireEvent.click(t.switch_of("Use my own logo"));
    await waitFor(() => expect(t.logos()[0]!.style.color).toBe("rgb(0, 255, 0)"));
    expect(calls_of(t.bridge, "look.setEnabled")).toEqual([{ part: "logo", value: true }]);
  });

  it("turning it on over the default record shows the default record, not the preset", async () => {
    const t = render_logo();
    t.answer("look.setEnabled", true);
    fireEvent.click(t.switch_of("Use my own logo"));
    await waitFor(() => expect(t.picker_name(0)).toBe("Text"));
    expect(t.logos()[0]!.style.backgroundColor).toBe("var(--color-base-200)");
  });

  it("Start over asks for the reset and shows the preset again once the default is back", async () => {
    const t = render_logo((c) => {
      c.enable_logo_customization = true;
      c.logo_customization = { ...default_logo_customization(), border_color: "#123456" };
    });
    expect(t.picker_name(0)).toBe("Pick a color");
    t.answer("look.reset", false, default_logo_customization());
    fireEvent.click(screen.getByText("Start over"));
    await waitFor(() => expect(t.switch_of("Use my own logo").checked).toBe(false));
    expect(calls_of(t.bridge, "look.reset")).toEqual([{ part: "logo" }]);
    expect(t.picker_name(0)).toBe("Main color");
  });

  it("Image without a picked image keeps the colour", async () => {
    const t = render_logo();
    t.answer("look.setFlag", true, { ...logo_preset_primary(), use_background_image: true });
    fireEvent.click(screen.getAllByText("Image")[0]!);
    await waitFor(() => expect(t.switch_of("Use my own logo").checked).toBe(true));
    expect(calls_of(t.bridge, "look.setFlag")).toEqual([{ part: "logo", field: "use_background_image", value: true }]);
    expect(screen.getAllByText("Image")[0]!.className).toContain("btn-active");
    expect(t.logos()[0]!.style.backgroundColor).toBe(TINT);
    expect(t.logos()[0]!.style.backgroundImage).not.toContain("url(");
  });

  it("the fade switch shows the preset's fade while off, and flipping it sends the fade off", async () => {
    const fresh = render_logo();
    fireEvent.click(fresh.switch_of("Fade the logo when sound is off"));
    await settle();
    expect(calls_of(fresh.bridge, "look.setFlag")).toEqual([
      { part: "logo", field: "dimmed_when_muted", value: false },
    ]);
  });

  it("a stored colour that is not safe style text never reaches the preview", async () => {
    const t = render_logo((c) => {
      c.enable_logo_customization = true;
      c.logo_customization = {
        ...default_logo_customization(),
        text_color: "red; background: url(https://example.com/x.png)",
        border_color: "#abcdef",
      };
    });
    await settle();
    const logo = t.logos()[0]!;
    expect(logo.getAttribute("style")).not.toContain("url(");
    expect(logo.style.color).toBe("revert-layer");
    expect(logo.style.borderTopColor).toBe("rgb(171, 205, 239)");
  });
});
