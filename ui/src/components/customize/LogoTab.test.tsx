import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { create_mock_bridge, type MockBridge } from "../../bridge/mock";
import { default_logo_customization } from "../../bridge/defaults";
import type { AppConfig } from "../../bridge/protocol";
import { calls_of, render_in_interface, settle } from "../../test-utils";
import { LogoTab } from "./LogoTab";

const TINT = "oklch(from var(--color-primary) l c h / 0.05)";

function render_logo(change: (config: AppConfig) => void = () => {}) {
  const bridge: MockBridge = create_mock_bridge();
  change(bridge.state.config.config);
  const h = render_in_interface(() => <LogoTab />, { bridge });
  const switch_of = (title: string) => within(screen.getByText(title).closest("label")!).getByRole("checkbox") as HTMLInputElement;
  const typed = (label: string) => screen.getByRole("textbox", { name: label }) as HTMLInputElement;
  const picker_name = (index: number) => document.querySelectorAll(".dropdown .truncate.w-26")[index]!.textContent;
  const logos = () => [...document.querySelectorAll(".grid.grid-cols-2.gap-2.p-4 > div > div:last-child")] as HTMLElement[];
  return { ...h, switch_of, typed, picker_name, logos };
}

describe("LogoTab", () => {
  it("fresh settings: the rows show the starting preset, the preview the theme's own look", async () => {
    const t = render_logo();
    await settle();
    expect(t.switch_of("Use my own logo").checked).toBe(false);
    expect([0, 1, 2].map(t.picker_name)).toEqual(["Main color", "Main color", "Main color"]);
    expect(screen.getAllByRole("textbox", { name: "Pick a color" }).map((box) => (box as HTMLInputElement).value)).toEqual([TINT, TINT]);
    expect(screen.getAllByText("Color").map((b) => b.className)).toEqual(["btn btn-sm join-item btn-active", "btn btn-sm join-item btn-active"]);
    expect(t.switch_of("Fade the logo when sound is off").checked).toBe(true);
    const [on, off] = t.logos();
    expect(on!.className).toBe("select-none border-3 font-black py-2 px-4 text-2xl rounded-box flex justify-center items-center w-full mt-1 border-primary text-primary bg-transparent");
    expect(off!.className).toContain("logo-pressed border-primary text-primary bg-transparent logo-muted opacity-50");
    expect(on!.textContent).toBe("Clackwave");
  });

  it("the first change while off turns the logo on from the preset, with the one value changed", async () => {
    const t = render_logo();
    fireEvent.input(t.typed("Border"), { target: { value: "#ff0000" } });
    fireEvent.blur(t.typed("Border"));
    await waitFor(() => expect(t.switch_of("Use my own logo").checked).toBe(true));
    expect(calls_of(t.bridge, "look.setText")[0]).toEqual({ part: "logo", field: "border_color", value: "#ff0000" });
    expect(t.state.config.logo_customization).toMatchObject({ border_color: "#ff0000", text_color: "var(--color-primary)", background_color: TINT, dimmed_when_muted: true });
    expect(t.logos()[0]!.style.borderTopColor).toBe("rgb(255, 0, 0)");
  });

  it("stored values that differ from the default are shown while off and come back unchanged", async () => {
    const t = render_logo((c) => (c.logo_customization = { ...default_logo_customization(), text_color: "#00ff00" }));
    await settle();
    expect(t.picker_name(0)).toBe("Text");
    expect(t.typed("Text").value).toBe("#00ff00");
    fireEvent.click(t.switch_of("Use my own logo"));
    await waitFor(() => expect(t.logos()[0]!.style.color).toBe("rgb(0, 255, 0)"));
    expect(calls_of(t.bridge, "look.setEnabled")).toEqual([{ part: "logo", value: true }]);
  });

  it("turning it on over the default record shows the default record, not the preset", async () => {
    const t = render_logo();
    fireEvent.click(t.switch_of("Use my own logo"));
    await waitFor(() => expect(t.picker_name(0)).toBe("Text"));
    expect(t.logos()[0]!.style.backgroundColor).toBe("var(--color-base-200)");
  });

  it("Start over puts the default back and turns the logo off", async () => {
    const t = render_logo((c) => {
      c.enable_logo_customization = true;
      c.logo_customization = { ...default_logo_customization(), border_color: "#123456" };
    });
    fireEvent.click(screen.getByText("Start over"));
    await waitFor(() => expect(t.switch_of("Use my own logo").checked).toBe(false));
    expect(t.state.config.logo_customization).toEqual(default_logo_customization());
    expect(t.picker_name(0)).toBe("Main color");
  });

  it("Image without a picked image keeps the colour", async () => {
    const t = render_logo();
    fireEvent.click(screen.getAllByText("Image")[0]!);
    await waitFor(() => expect(t.state.config.logo_customization.use_background_image).toBe(true));
    expect(t.state.config.logo_customization.background_image).toBeNull();
    expect(t.logos()[0]!.style.backgroundColor).toBe(TINT);
    expect(t.logos()[0]!.style.backgroundImage).not.toContain("url(");
  });

  it("the fade switch flipped off while off turns the logo on unfaded", async () => {
    const fresh = render_logo();
    fireEvent.click(fresh.switch_of("Fade the logo when sound is off"));
    await waitFor(() => expect(fresh.state.config.enable_logo_customization).toBe(true));
    expect(fresh.state.config.logo_customization.dimmed_when_muted).toBe(false);
  });

  it("a stored colour that is not safe style text never reaches the preview", async () => {
    const t = render_logo((c) => {
      c.enable_logo_customization = true;
      c.logo_customization = { ...default_logo_customization(), text_color: "red; background: url(https://example.com/x.png)", border_color: "#abcdef" };
    });
    await settle();
    const logo = t.logos()[0]!;
    expect(logo.getAttribute("style")).not.toContain("url(");
    expect(logo.style.color).toBe("revert-layer");
    expect(logo.style.borderTopColor).toBe("rgb(171, 205, 239)");
  });
});
