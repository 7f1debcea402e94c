import { screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { BridgeError } from "../../bridge/client";
import { default_logo_customization } from "../../bridge/defaults";
import { sample_offer } from "../../bridge/mock_records";
import type { ThemeOffer } from "../../bridge/protocol";
import { render_in_interface, settle } from "../../test-utils";
import { ThemeImportModal } from "./ThemeImportModal";

const TH = "th-0123456789abcdef0123456789abcdef";

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: Error) => void;
  const promise = new Promise<T>((ok, no) => ((resolve = ok), (reject = no)));
  return { promise, resolve, reject };
}

function setup() {
  const harness = render_in_interface(() => <ThemeImportModal />);
  // The theme file the back end reads.
  harness.bridge.override("themes.openFile", sample_offer(1));
  const title = () => screen.queryByRole("heading")?.textContent ?? null;
  const file = async (token = "f1") => {
    harness.bridge.push("themeFile", { token });
    await settle();
  };
  const link = async (theme_id = TH) => {
    harness.bridge.push("themeLink", { theme_id });
    await settle();
  };
  const use_button = () => screen.getByText("Use this theme", { selector: "button" }) as HTMLButtonElement;
  const box = (label: RegExp) => screen.getByText(label).closest("label")!.querySelector("input") as HTMLInputElement;
  const backdrop = () => harness.result.container.querySelector(".modal-backdrop") as HTMLElement;
  return { ...harness, title, file, link, use_button, box, backdrop };
}

describe("ThemeImportModal", () => {
  it("offers a theme file, puts the ticked parts on, and shows the result", async () => {
    const { bridge, file, title, use_button, box } = setup();
    expect(title()).toBeNull();
    await file();
    expect(title()).toBe("Use this theme?");
    expect(screen.getByText("Night Owl")).toBeInTheDocument();
    expect(screen.getByText("Choose what to use")).toBeInTheDocument();
    expect(box(/^Colors: Night/).checked).toBe(true);
    expect(box(/^Logo$/).disabled).toBe(true);
    await userEvent.click(box(/^Background color/));
    await userEvent.click(use_button());
    await settle();
    expect(bridge.calls.find((c) => c.method === "themes.putOn")?.params).toEqual({
      offer_id: 1,
      colors: true,
      logo: false,
      background: false,
    });
    expect(title()).toBe("Theme is on");
    expect(screen.getByText("Colors: Night")).toBeInTheDocument();
    expect(screen.getByText("Kept your logo")).toBeInTheDocument();
    expect(screen.getByText("Kept your background")).toBeInTheDocument();
    await userEvent.click(screen.getByText("Undo"));
    await settle();
    expect(bridge.calls.some((c) => c.method === "themes.undoLook")).toBe(true);
    expect(title()).toBeNull();
  });

  it("disables Use this theme when no ticked part can be used, and a new offer starts all ticked", async () => {
    const { file, use_button, box, backdrop } = setup();
    await file();
    await userEvent.click(box(/^Colors/));
    expect(use_button().disabled).toBe(false); // background is still ticked
    await userEvent.click(box(/^Background color/));
    expect(use_button().disabled).toBe(true);
    await userEvent.click(box(/^Colors/));
    expect(use_button().disabled).toBe(false);
    await userEvent.click(box(/^Colors/));
    await userEvent.click(backdrop());
    await file("f2");
    expect(box(/^Colors/).checked).toBe(true);
    expect(box(/^Background color/).checked).toBe(true);
  });

  it("drops what arrives while busy; a result after Cancel is dropped, the next file's shows", async () => {
    const { bridge, file, title } = setup();
    const first = deferred<ThemeOffer>();
    bridge.override("themes.openFile", ({ token }) =>
      token === "slow" ? first.promise : { ...sample_offer(9), name: "Second" },
    );
    await file("slow");
    expect(screen.getByText("Opening the theme...")).toBeInTheDocument();
    await file("other");
    expect(bridge.calls.filter((c) => c.method === "themes.openFile")).toHaveLength(1);
    await userEvent.click(screen.getByText("Cancel"));
    expect(title()).toBeNull();
    await file("next");
    first.resolve({ ...sample_offer(8), name: "First" });
    await settle();
    expect(screen.getByText("Second")).toBeInTheDocument();
    expect(screen.queryByText("First")).toBeNull();
  });

  it.each([
    ["a folder", "This is not a Clackwave theme file."],
    ["markup in the name is refused by the reader", "This theme file is damaged."],
  ])("shows the reader's sentence for %s", async (_name, sentence) => {
    const { bridge, file, title } = setup();
    bridge.fail_next("themes.openFile", sentence);
    await file();
    expect(title()).toBe("Could not use this theme");
    expect(screen.getByRole("alert").textContent).toBe(sentence);
    expect(screen.getByText("Close")).toBeInTheDocument();
  });

  it("looks a library theme up, downloads it and shows its size", async () => {
    const { bridge, link } = setup();
    const lookup = deferred<null>();
    const download = deferred<ThemeOffer>();
    bridge.override("themes.lookupLibrary", () => lookup.promise);
    bridge.override("themes.downloadLibrary", () => download.promise);
    await link();
    expect(screen.getByText("Looking up the theme...")).toBeInTheDocument();
    lookup.resolve(null);
    await settle();
    expect(screen.getByText("Downloading the theme...")).toBeInTheDocument();
    download.resolve(sample_offer(3, TH));
    await settle();
    expect(screen.getByText("684 KB")).toBeInTheDocument();
  });

  it("a Cancel while looking up stops before the download", async () => {
    const { bridge, link, title } = setup();
    const lookup = deferred<null>();
    bridge.override("themes.lookupLibrary", () => lookup.promise);
    await link();
    await userEvent.keyboard("{Escape}");
    expect(title()).toBeNull();
    lookup.resolve(null);
    await settle();
    expect(bridge.calls.some((c) => c.method === "themes.downloadLibrary")).toBe(false);
    expect(title()).toBeNull();
  });

  it("shows the lookup's failure sentence", async () => {
    const { bridge, link } = setup();
    bridge.fail_next("themes.lookupLibrary", "This theme is not in the library any more.");
    await link();
    expect(screen.getByRole("alert").textContent).toBe("This theme is not in the library any more.");
  });

  it("cannot be closed while putting the theme on, and shows the flow's failure", async () => {
    const { bridge, file, use_button, backdrop, title } = setup();
    const put_on = deferred<never>();
    bridge.override("themes.putOn", () => put_on.promise);
    await file();
    await userEvent.click(use_button());
    expect(screen.getByText("Putting the theme on...")).toBeInTheDocument();
    expect(screen.getByText("Close")).toBeDisabled();
    await userEvent.click(backdrop());
    await file("f2");
    expect(title()).toBe("Use this theme?");
    put_on.reject(new BridgeError("Could not save the theme."));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Could not save the theme.");
  });

  it("lists the logo and background an offer carries", async () => {
    const { bridge, file } = setup();
    bridge.override("themes.openFile", () => ({
      ...sample_offer(1),
      logo: { ...default_logo_customization(), use_background_image: true },
    }));
    await file();
    expect(screen.getByText("Logo with images")).toBeInTheDocument();
    expect(screen.getByText("Logo", { selector: "span" })).toBeInTheDocument();
    expect(screen.getByText("Background", { selector: "span" })).toBeInTheDocument();
  });

  it("previews the ticked parts: unticking colours shows the current colours, the badge keeps the theme's own", async () => {
    const { file, box, result } = setup();
    await file();
    const picture = () => result.container.querySelector(".card .relative.overflow-hidden") as HTMLElement;
    const dots = () => result.container.querySelector(".badge [data-theme]") as HTMLElement;
    expect(picture().getAttribute("data-theme")).toBe("night");
    await userEvent.click(box(/^Colors/));
    expect(picture().getAttribute("data-theme")).toBe("light");
    expect(dots().getAttribute("data-theme")).toBe("night");
  });
});
