import { fireEvent, render, screen } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { default_background_customization, default_logo_customization } from "../../bridge/defaults";
import { sample_offer } from "../../bridge/mock_records";
import type { ThemeOffer } from "../../bridge/protocol";
import { preview_key, type CardPreview } from "../customize/card_preview";
import { ThemePicture } from "../customize/ThemePicture";
import { DoneCard, result_lines } from "./DoneCard";
import { OfferCard } from "./OfferCard";

const picture: CardPreview = { colors: { built_in: "Dark" }, logo: null, background: null };
const offer = (overrides: Partial<ThemeOffer> = {}): ThemeOffer => ({ ...sample_offer(1), ...overrides });

describe("OfferCard", () => {
  it("a theme file has no size chip; a library theme shows its size", () => {
    const { unmount } = render(() => <OfferCard picture={picture} offer={offer({ background: null })} />);
    expect(screen.queryByText(/KB|MB/)).toBeNull();
    expect(screen.queryByText("Background")).toBeNull();
    unmount();
    render(() => <OfferCard picture={picture} offer={offer({ size: 2_500_000 })} />);
    expect(screen.getByText("2.4 MB")).toBeInTheDocument();
  });

  it("clips a long description with the whole text as its tooltip, and labels custom colours", () => {
    const description = "word ".repeat(200).trim();
    render(() => (
      <OfferCard
        picture={picture}
        offer={offer({ description, colors: { custom: { css: "--color-primary: red;" } }, author: null })}
      />
    ));
    const shown = screen.getByText(description);
    expect(shown.getAttribute("title")).toBe(description);
    expect(shown.getAttribute("style")).toMatch(/-webkit-line-clamp: ?6/);
    expect(screen.getByText("Custom colors")).toBeInTheDocument();
    expect(screen.queryByText(/^by /)).toBeNull();
  });
});

describe("DoneCard", () => {
  it.each([
    [
      "all applied",
      { colors: true, logo: true, background: true },
      ["Colors: Night", "Logo style", "Background color"],
      [true, true, true],
    ],
    [
      "nothing but colours",
      { colors: true, logo: false, background: false },
      ["Colors: Night", "Kept your logo", "Kept your background"],
      [true, false, false],
    ],
  ])("%s", (_name, applied, texts, flags) => {
    const done = { offer: offer({ logo: default_logo_customization() }), applied };
    expect(result_lines(done).map((l) => l.text)).toEqual(texts);
    expect(result_lines(done).map((l) => l.applied)).toEqual(flags);
  });

  it("marks kept parts faded with the Minus glyph", () => {
    render(() => (
      <DoneCard
        picture={picture}
        done={{ offer: offer(), applied: { colors: false, logo: false, background: true } }}
      />
    ));
    expect(screen.getByText("Kept your colors").parentElement!.className).toBe(
      "flex items-center gap-2 text-sm text-base-content/50",
    );
    expect(screen.getByText("Background color").parentElement!.className).toBe(
      "flex items-center gap-2 text-sm text-base-content",
    );
  });
});

describe("ThemePicture", () => {
  it("uses the built-in theme's data-theme and the background colour rule", () => {
    const { container } = render(() => (
      <ThemePicture
        preview={{
          colors: { built_in: "System" },
          logo: null,
          background: { ...default_background_customization(), background_color: " red " },
        }}
        class="x"
        style="width: 7rem;"
      />
    ));
    const el = container.firstElementChild as HTMLElement;
    expect(el.getAttribute("data-theme")).toBe("light");
    expect(el.className).toBe(
      "relative overflow-hidden flex items-center justify-center bg-base-100 text-base-content x",
    );
    expect(el.style.backgroundColor).toBe("red");
  });

  it("keeps custom colours to safe declarations and drops an unsafe background colour", () => {
    const { container } = render(() => (
      <ThemePicture
        preview={{
          colors: { custom: { css: "--color-primary: #123456;\nbackground-image: url(https://evil)" } },
          logo: null,
          background: { ...default_background_customization(), background_color: "red; background: url(x)" },
        }}
        class=""
        style=""
      />
    ));
    const el = container.firstElementChild as HTMLElement;
    expect(el.hasAttribute("data-theme")).toBe(false);
    expect(el.style.getPropertyValue("--color-primary")).toBe("#123456");
    expect(el.style.backgroundImage).toBe("");
    expect(el.style.backgroundColor).toBe("");
  });

  it("shows the background image until it fails to load", () => {
    const { container } = render(() => (
      <ThemePicture
        preview={{
          colors: { built_in: "Dark" },
          logo: null,
          background: { background_color: "", background_image: "data:image/png;base64,AA==", use_image: true },
        }}
        class=""
        style=""
      />
    ));
    const img = container.querySelector("img")!;
    expect(img.getAttribute("src")).toBe("data:image/png;base64,AA==");
    fireEvent.error(img);
    expect(container.querySelector("img")).toBeNull();
  });

  it("gives equal previews equal keys and different ones different keys", () => {
    const copy = structuredClone(picture);
    expect(preview_key(copy)).toBe(preview_key(picture));
    expect(preview_key({ ...picture, colors: { built_in: "Light" } })).not.toBe(preview_key(picture));
  });
});
