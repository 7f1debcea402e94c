import { render, screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { default_config } from "../bridge/defaults";
import { create_mock_bridge } from "../bridge/mock";
import { sample_offer } from "../bridge/mock_records";
import { settle } from "../test-utils";
import { reset_theme_state } from "./theme";
import { App, COVER_MS, DRAG_HIDE_MS } from "./ui";

describe("App", () => {
  beforeEach(() => {
    reset_theme_state();
    vi.useFakeTimers({ shouldAdvanceTime: true });
  });
  afterEach(() => vi.useRealTimers());

  it("covers the window until shortly after the first render, then shows the Home route", async () => {
    const bridge = create_mock_bridge();
    render(() => <App bridge={bridge} location={{ pathname: "/index.html" }} />);
    expect(screen.getByText("Loading...")).toBeInTheDocument();
    await settle();
    expect(screen.getByText("Loading...")).toBeInTheDocument();
    await vi.advanceTimersByTimeAsync(COVER_MS);
    expect(screen.queryByText("Loading...")).toBeNull();
    expect(screen.getAllByText("Clackwave")).toHaveLength(2);
    expect(bridge.calls.map((c) => c.method).filter((m) => m.startsWith("ui."))).toEqual(["ui.snapshot", "ui.mounted"]);
    expect(bridge.log[0]).toEqual({ level: "info", text: "🌍 Initializing global config context" });
  });

  it("applies pushes that arrive before the snapshot's reply", async () => {
    const bridge = create_mock_bridge();
    const snapshot_call = bridge.call.bind(bridge);
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    bridge.call = (async (method: string, params: unknown) => {
      if (method === "ui.snapshot") await gate;
      return snapshot_call(method as never, params as never);
    }) as typeof bridge.call;
    render(() => <App bridge={bridge} />);
    bridge.push("keyState", { last_key: "KeyA", pressed: true });
    release();
    await settle();
    await vi.advanceTimersByTimeAsync(COVER_MS);
    expect(screen.getByText("Clackwave", { selector: ".logo" }).className).toContain("logo-pressed");
  });

  it("navigates through every route with the dock", async () => {
    const bridge = create_mock_bridge();
    render(() => <App bridge={bridge} />);
    await settle();
    await vi.advanceTimersByTimeAsync(COVER_MS);
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    for (const [label, heading] of [
      ["Sound packs", "Sound packs"],
      ["Customize", "Customize"],
      ["Mood", "Mood"],
      ["Settings", "Settings"],
    ]) {
      await user.click(screen.getByText(label, { selector: ".dock-label" }));
      expect(screen.getByRole("heading", { level: 1 }).textContent).toBe(heading);
    }
    await user.click(screen.getByText("Home", { selector: ".dock-label" }));
    expect(screen.queryByRole("heading", { level: 1 })).toBeNull();
    expect(screen.getByText("Clackwave", { selector: ".logo" })).toBeInTheDocument();
  });

  it("keeps the cover with the program's sentence when the snapshot is refused", async () => {
    const bridge = create_mock_bridge();
    bridge.fail_next("ui.snapshot", "The settings could not be read.");
    render(() => <App bridge={bridge} />);
    await settle();
    await vi.advanceTimersByTimeAsync(COVER_MS);
    expect(screen.getByText("The settings could not be read.")).toBeInTheDocument();
  });

  it("stops listening to pushes when it goes away", async () => {
    const bridge = create_mock_bridge();
    const { unmount } = render(() => <App bridge={bridge} />);
    await settle();
    expect(bridge.listener_count("config")).toBe(1);
    unmount();
    expect(bridge.listener_count("config")).toBe(0);
  });

  it("renders the toasts and the two link dialogs once, outside the routed pages", async () => {
    const bridge = create_mock_bridge();
    // The lookup is still running.
    bridge.override("library.lookupPack", () => new Promise(() => {}));
    render(() => <App bridge={bridge} />);
    await settle();
    await vi.advanceTimersByTimeAsync(COVER_MS);
    expect(bridge.listener_count("packLink")).toBe(2);
    expect(bridge.listener_count("themeFile")).toBe(2);
    bridge.push("packLink", { pack_id: "kx-0123456789abcdef0123456789abcdef" });
    bridge.push("notices", [{ id: 1, message: "Saved.", kind: "success", action: null }]);
    await settle();
    expect(screen.getByRole("dialog").getAttribute("aria-label")).toBe("Install sound pack");
    expect(screen.getByText("Saved.")).toBeInTheDocument();
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    await user.click(screen.getByText("Settings", { selector: ".dock-label" }));
    expect(screen.getByRole("dialog").getAttribute("aria-label")).toBe("Install sound pack");
  });

  it("renders the install and theme import dialogs and the toasts after the drop overlay, in the window's colours", async () => {
    const bridge = create_mock_bridge();
    bridge.override("library.lookupPack", () => new Promise(() => {}));
    bridge.override("themes.openFile", sample_offer(1));
    render(() => <App bridge={bridge} />);
    await settle();
    await vi.advanceTimersByTimeAsync(COVER_MS);
    bridge.push("config", { revision: 1_000_000, config: { ...default_config(), theme: { BuiltIn: "Dark" } } });
    bridge.push("packLink", { pack_id: "kx-0123456789abcdef0123456789abcdef" });
    bridge.push("themeFile", { token: "theme-file-1" });
    bridge.push("notices", [{ id: 1, message: "Saved.", kind: "success", action: null }]);
    bridge.push("themeDrag", { phase: "over" });
    await settle();
    const overlay = screen.getByText("Drop to use this theme").closest(".fixed")!;
    const [install, theme_import] = screen.getAllByRole("dialog");
    expect(install.getAttribute("aria-label")).toBe("Install sound pack");
    expect(theme_import.textContent).toContain("Use this theme?");
    const toast = screen.getByText("Saved.").closest(".toast")!;
    const order = [overlay, install, theme_import, toast];
    for (let i = 1; i < order.length; i++) {
      expect(order[i - 1].compareDocumentPosition(order[i]) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    }
    for (const element of [install, theme_import, toast]) {
      expect(element.closest("[data-theme]")!.getAttribute("data-theme")).toBe("dark");
    }
  });
});

describe("App: theme files dragged onto the window", () => {
  beforeEach(() => {
    reset_theme_state();
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  const overlay_text = "Drop to use this theme";
  const overlay = () => screen.queryByText(overlay_text);

  async function started() {
    const bridge = create_mock_bridge();
    render(() => <App bridge={bridge} />);
    await settle();
    await vi.advanceTimersByTimeAsync(COVER_MS);
    const calls = bridge.calls.length;
    // Calls that could carry or ask for a file; the dragged ones stay with the back end.
    const file_calls = () =>
      bridge.calls
        .slice(calls)
        .map((c) => c.method)
        .filter((m) => m.startsWith("themes.") || m.startsWith("files."));
    return { bridge, file_calls };
  }

  it("shows the overlay as given while a theme file is dragged over, and hides it at once on the drop", async () => {
    const { bridge, file_calls } = await started();
    expect(overlay()).toBeNull();
    bridge.push("themeDrag", { phase: "over" });
    const text = screen.getByText(overlay_text);
    expect(text.className).toBe("text-lg font-semibold");
    const box = text.parentElement!;
    expect(box.className).toBe(
      "flex flex-col items-center gap-2 p-6 rounded-box border-4 border-primary bg-base-100 text-primary shadow-lg",
    );
    expect(box.style.borderStyle).toBe("dashed");
    const icon = box.firstElementChild!;
    expect(icon.tagName.toLowerCase()).toBe("svg");
    expect(icon.getAttribute("class")).toContain("w-10 h-10");
    expect(icon.getAttribute("class")).toContain("lucide-download");
    const cover = box.parentElement!;
    expect(cover.className).toBe("fixed inset-0 z-50 flex items-center justify-center");
    expect(cover.style.pointerEvents).toBe("none");
    expect(cover.getAttribute("style")).toContain(
      "background:color-mix(in oklab, var(--color-base-100) 85%, transparent)",
    );
    expect(cover.parentElement!.className).toBe("contents");

    // GTK reports a leave right before the drop; the drop does not wait for it.
    bridge.push("themeDrag", { phase: "leave" });
    bridge.push("themeDrag", { phase: "drop" });
    expect(overlay()).toBeNull();
    await vi.advanceTimersByTimeAsync(DRAG_HIDE_MS * 2);
    expect(overlay()).toBeNull();
    // The file goes from the back end to the import dialog; the page asks for nothing.
    expect(file_calls()).toEqual([]);
  });

  it("hides the overlay only once no drag event followed the last leave for the whole delay", async () => {
    const { bridge } = await started();
    bridge.push("themeDrag", { phase: "over" });
    const shown = screen.getByText(overlay_text);

    bridge.push("themeDrag", { phase: "leave" });
    await vi.advanceTimersByTimeAsync(DRAG_HIDE_MS - 1);
    expect(overlay()).toBe(shown);
    // Back over the window in time: the first leave's hide is stale, nothing flickers.
    bridge.push("themeDrag", { phase: "over" });
    await vi.advanceTimersByTimeAsync(DRAG_HIDE_MS * 2);
    expect(overlay()).toBe(shown);

    bridge.push("themeDrag", { phase: "leave" });
    await vi.advanceTimersByTimeAsync(DRAG_HIDE_MS - 1);
    bridge.push("themeDrag", { phase: "leave" });
    await vi.advanceTimersByTimeAsync(DRAG_HIDE_MS - 1);
    expect(overlay()).toBe(shown);
    await vi.advanceTimersByTimeAsync(1);
    expect(overlay()).toBeNull();
  });

  it("shows nothing for a drag without a theme file, whose leave and drop still come", async () => {
    const { bridge, file_calls } = await started();
    bridge.push("themeDrag", { phase: "leave" });
    expect(overlay()).toBeNull();
    await vi.advanceTimersByTimeAsync(DRAG_HIDE_MS);
    bridge.push("themeDrag", { phase: "drop" });
    expect(overlay()).toBeNull();
    expect(file_calls()).toEqual([]);
  });

  it("stops listening to drags when it goes away", async () => {
    const errors = vi.spyOn(console, "error");
    const bridge = create_mock_bridge();
    const { unmount } = render(() => <App bridge={bridge} />);
    await settle();
    expect(bridge.listener_count("themeDrag")).toBeGreaterThan(0);
    bridge.push("themeDrag", { phase: "over" });
    bridge.push("themeDrag", { phase: "leave" });
    unmount();
    expect(bridge.listener_count("themeDrag")).toBe(0);
    // The pending hide ends with the component instead of running late.
    await vi.advanceTimersByTimeAsync(DRAG_HIDE_MS);
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });
});
