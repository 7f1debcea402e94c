import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { default_background_customization, default_snapshot } from "../../bridge/defaults";
import { create_mock_bridge } from "../../bridge/mock";
import type { AppConfig, BackgroundCustomization } from "../../bridge/protocol";
import { calls_of, render_in_interface, settle } from "../../test-utils";
import { background_preview_style, BackgroundTab } from "./BackgroundTab";

function render_background(change: (config: AppConfig) => void = () => {}) {
  const snapshot = default_snapshot();
  change(snapshot.config.config);
  const bridge = create_mock_bridge({ snapshot });
  const h = render_in_interface(() => <BackgroundTab />, { bridge });
  const strip = () => document.querySelector(".rounded-box.border.border-base-300.bg-base-100") as HTMLElement;
  const toggle = () =>
    within(screen.getByText("Use my own background").closest("label")!).getByRole("checkbox") as HTMLInputElement;
  /** Has the back end answer `method` with the background switched as given and its record. */
  const answer = (
    method: "look.setText" | "look.setEnabled" | "look.reset",
    enabled: boolean,
    background?: BackgroundCustomization,
  ) =>
    bridge.override(method, () =>
      bridge.change_config((c) => {
        c.enable_background_customization = enabled;
        if (background) c.background_customization = background;
      }),
    );
  return { ...h, strip, toggle, answer };
}

describe("BackgroundTab", () => {
  it("fresh settings: the stored colour with Color chosen, the strip in the theme's background", async () => {
    const t = render_background();
    await settle();
    expect(t.toggle().checked).toBe(false);
    expect(document.querySelector(".dropdown .truncate.w-26")!.textContent).toBe("Background");
    expect(screen.getByText("Color").className).toBe("btn btn-sm join-item btn-active");
    expect(t.strip().getAttribute("style")).toBe("height: 4rem; background: revert-layer;");
    expect(document.querySelector(".dropdown")!.className).toContain("dropdown-top");
  });

  it("a preset while off sends its colour and shows the background the back end turned on", async () => {
    const t = render_background();
    t.answer("look.setText", true, {
      ...default_background_customization(),
      background_color: "var(--color-base-200)",
    });
    fireEvent.click(screen.getByText("Panel"));
    await waitFor(() => expect(t.toggle().checked).toBe(true));
    expect(calls_of(t.bridge, "look.setText")).toEqual([
      { part: "background", field: "background_color", value: "var(--color-base-200)" },
    ]);
    expect(t.strip().style.backgroundColor).toBe("var(--color-base-200)");
  });

  it.each<[string, Partial<AppConfig["background_customization"]>, string]>([
    ["a colour of blanks", { background_color: "   " }, "background: revert-layer;"],
    [
      "Image chosen without an image",
      { use_image: true },
      "background: revert-layer; background-color: var(--color-base-100);",
    ],
    [
      "an image while Color is chosen",
      { background_image: "/custom-images/a.png" },
      "background: revert-layer; background-color: var(--color-base-100);",
    ],
    [
      "an image in use",
      { background_image: "/custom-images/a.png", use_image: true },
      'background: url("/custom-images/a.png") center center / cover no-repeat;',
    ],
    [
      "an image reference with a quote",
      { background_image: '/x.png") red; x:("', use_image: true },
      'background: url("/x.png\\22 ) red; x:(\\22 ") center center / cover no-repeat;',
    ],
    [
      "a colour that would end the declaration",
      { background_color: "red; background: url(https://example.com/x)" },
      "background: revert-layer;",
    ],
  ])("switched on, %s", (_case, record, css) => {
    expect(background_preview_style(true, { ...default_background_customization(), ...record })).toBe(
      `height: 4rem; ${css}`,
    );
  });

  it("switched off, the strip keeps the theme's background whatever is stored", () => {
    expect(
      background_preview_style(false, {
        background_color: "#112233",
        background_image: "/custom-images/a.png",
        use_image: true,
      }),
    ).toBe("height: 4rem; background: revert-layer;");
  });

  it("a link typed key by key is sent only from its first usable form on, and no refusal shows", async () => {
    const t = render_background((c) => (c.background_customization.use_image = true));
    const link = screen.getByRole("textbox", { name: "Paste an image link" });
    const typed = "https://example.com/a.png";
    for (let i = 1; i <= typed.length; i++) fireEvent.input(link, { target: { value: typed.slice(0, i) } });
    await settle();
    const sent = calls_of(t.bridge, "look.setText").map((call) => call.value);
    expect(sent[0]).toBe("https://e");
    expect(sent).toHaveLength(typed.length - "https://".length);
    expect(sent.at(-1)).toBe(typed);
  });

  it("a pasted link is sent once it is one the back end takes; a half-typed or plain-http one is not", async () => {
    const t = render_background((c) => (c.background_customization.use_image = true));
    const link = screen.getByRole("textbox", { name: "Paste an image link" });
    for (const value of ["h", "http://example.com/a.png", "/home/me/a.png", "https://example.com/a.png", ""])
      fireEvent.input(link, { target: { value } });
    await settle();
    expect(calls_of(t.bridge, "look.setText").map((call) => call.value)).toEqual(["https://example.com/a.png", null]);
  });

  it("the switch and Start over ask the back end and show the background it answers with", async () => {
    const image = { background_color: "#112233", background_image: "/custom-images/a.png", use_image: true };
    const t = render_background((c) => {
      c.enable_background_customization = true;
      c.background_customization = image;
    });
    expect(t.strip().style.background).toContain("/custom-images/a.png");
    t.answer("look.setEnabled", false);
    fireEvent.click(t.toggle());
    await waitFor(() => expect(t.toggle().checked).toBe(false));
    expect(t.strip().getAttribute("style")).toBe("height: 4rem; background: revert-layer;");
    t.answer("look.setEnabled", true);
    fireEvent.click(t.toggle());
    await waitFor(() => expect(t.toggle().checked).toBe(true));
    t.answer("look.reset", false, default_background_customization());
    fireEvent.click(screen.getByText("Start over"));
    await waitFor(() => expect(t.toggle().checked).toBe(false));
    expect(screen.getByText("Color").className).toBe("btn btn-sm join-item btn-active");
    expect([...calls_of(t.bridge, "look.setEnabled"), ...calls_of(t.bridge, "look.reset")]).toEqual([
      { part: "background", value: false },
      { part: "background", value: true },
      { part: "background" },
    ]);
  });
});
