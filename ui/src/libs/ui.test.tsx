import { render, screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { create_mock_bridge } from "../bridge/mock";
import { settle } from "../test-utils";
import { reset_theme_state } from "./theme";
import { App, COVER_MS } from "./ui";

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
    for (const [label, heading] of [["Sound packs", "Sound packs"], ["Customize", "Customize"], ["Mood", "Mood"], ["Settings", "Settings"]]) {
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
});
