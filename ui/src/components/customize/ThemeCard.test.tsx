import { fireEvent, render, screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { createSignal } from "solid-js";
import { describe, expect, it, vi } from "vitest";
import type { CardPreview } from "./card_preview";
import { ThemeCard } from "./ThemeCard";
import { CardMenuItem, INSTALLED_MENU, MINE_MENU } from "./theme_list";

const BUILT_IN: CardPreview = { colors: { built_in: "Dark" }, logo: null, background: null };
const CUSTOM: CardPreview = {
  colors: { custom: { css: "--color-primary: #ff0000;\n--color-secondary: oklch(70% 0.2 200);" } },
  logo: null,
  background: { background_color: "   ", background_image: "/custom-images/sea.png", use_image: false },
};

function card(
  props: Partial<{ name: string; preview: CardPreview; menu: readonly CardMenuItem[]; active: boolean }> = {},
) {
  const on_click = vi.fn();
  const on_menu = vi.fn();
  render(() => (
    <ThemeCard
      name={props.name ?? "Dusk"}
      preview={props.preview ?? BUILT_IN}
      menu={props.menu ?? MINE_MENU}
      active={props.active ?? false}
      on_click={on_click}
      on_menu={on_menu}
    />
  ));
  const button = () => screen.getByRole("button", { name: props.name ?? "Dusk" });
  return { on_click, on_menu, button };
}

describe("ThemeCard", () => {
  it.each([
    [true, "border-primary", "true", 1],
    [false, "border-base-300", "false", 0],
  ])("active %s: border, pressed state and check mark", (active, border, pressed, checks) => {
    const { button } = card({ active });
    expect(button().className).toBe(`card w-full overflow-hidden text-left cursor-pointer border ${border}`);
    expect(button().getAttribute("aria-pressed")).toBe(pressed);
    expect(button().querySelectorAll("svg.text-primary")).toHaveLength(checks);
  });

  it("without menu entries there is no trigger, and the card still takes clicks", () => {
    const { button, on_click } = card({ menu: [] });
    expect(screen.queryByTitle("More")).toBeNull();
    expect(document.querySelector(".dropdown-content")).toBeNull();
    fireEvent.click(button());
    expect(on_click).toHaveBeenCalledTimes(1);
  });

  it("makes the list when the menu first takes focus, then lists the caller's entries in order; Delete is the red one", () => {
    card({ menu: INSTALLED_MENU });
    expect(document.querySelector(".dropdown-content")).toBeNull();
    screen.getByTitle("More").focus();
    const links = [...document.querySelectorAll(".dropdown-content a")];
    expect(links.map((a) => a.textContent)).toEqual(["Share", "Duplicate", "Delete"]);
    expect(links.map((a) => a.getAttribute("class"))).toEqual(["", "", "text-error"]);
  });

  it("a chosen entry blurs the menu first and never counts as a card click", () => {
    const { on_click, on_menu } = card();
    const trigger = screen.getByTitle("More");
    trigger.focus();
    expect(document.activeElement).toBe(trigger);
    let focused_when_called: Element | null = trigger;
    on_menu.mockImplementation(() => (focused_when_called = document.activeElement));
    fireEvent.click(screen.getByText("Delete"));
    expect(on_menu).toHaveBeenCalledWith(CardMenuItem.Delete);
    expect(focused_when_called).not.toBe(trigger);
    expect(on_click).not.toHaveBeenCalled();
  });

  it("its entries are reached by Tab and chosen by Enter", async () => {
    const { on_menu } = card({ menu: MINE_MENU });
    screen.getByTitle("More").focus();
    await userEvent.tab();
    await userEvent.tab();
    expect(document.activeElement?.textContent).toBe(screen.getAllByRole("listitem")[0].textContent);
    await userEvent.keyboard("{Enter}");
    expect(on_menu).toHaveBeenCalledWith(MINE_MENU[0]);
  });

  it("keeps a long name whole in the title and the menu label", () => {
    const name = "A theme with a name much longer than the card is wide";
    card({ name });
    expect(screen.getByRole("button", { name }).getAttribute("title")).toBe(name);
    expect(screen.getByTitle("More").getAttribute("aria-label")).toBe(`More for ${name}`);
    expect(screen.getByText(name).className).toContain("truncate");
  });

  it("custom colours give one-line style text and no data-theme; a blank colour no rule, an unused image no img", () => {
    card({ preview: CUSTOM });
    const picture = document.querySelector(".card .relative.overflow-hidden") as HTMLElement;
    expect(picture.hasAttribute("data-theme")).toBe(false);
    expect(picture.getAttribute("style")).toBe(
      "aspect-ratio: 4 / 3; --color-primary: #ff0000; --color-secondary: oklch(70% 0.2 200);",
    );
    expect(picture.querySelector("img")).toBeNull();
    const dots = picture.nextElementSibling!.querySelector(".flex.shrink-0") as HTMLElement;
    expect(dots.hasAttribute("data-theme")).toBe(false);
    expect(dots.getAttribute("style")).not.toContain("\n");
  });

  it("a failed image stays hidden until the preview changes", async () => {
    const shown: CardPreview = {
      ...CUSTOM,
      background: { background_color: "#000000", background_image: "/custom-images/sea.png", use_image: true },
    };
    const [preview, set_preview] = createSignal(shown);
    render(() => (
      <ThemeCard name="Sea" preview={preview()} menu={[]} active={false} on_click={() => {}} on_menu={() => {}} />
    ));
    fireEvent.error(document.querySelector("img")!);
    expect(document.querySelector("img")).toBeNull();
    set_preview({ ...shown });
    expect(document.querySelector("img")).toBeNull();
    set_preview({ ...shown, background: { ...shown.background!, background_image: "/custom-images/sea-2.png" } });
    expect(document.querySelector("img")?.getAttribute("src")).toBe("/custom-images/sea-2.png");
  });
});
