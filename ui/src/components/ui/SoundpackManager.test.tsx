import { screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { create_mock_bridge } from "../../bridge/mock";
import { render_in_interface, settle } from "../../test-utils";
import { SoundpackManager } from "./SoundpackManager";

function setup(change?: (bridge: ReturnType<typeof create_mock_bridge>) => void) {
  const bridge = create_mock_bridge();
  change?.(bridge);
  return render_in_interface(() => <SoundpackManager />, { bridge });
}

describe("SoundpackManager", () => {
  beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: true }));
  afterEach(() => vi.useRealTimers());

  it("asks for a scan when the cache holds no packs, and shows no scan time for 0", async () => {
    setup((b) => {
      b.records.packs.count = { keyboard: 0, mouse: 0 };
      b.records.packs.last_scan = 0;
    });
    await settle();
    expect(screen.getByText("Click refresh to scan for sound packs")).toBeInTheDocument();
    expect(screen.queryByRole("list")).toBeNull();
    expect(screen.queryByText(/Last scan/)).toBeNull();
  });

  it("counts the packs by kind and shows the scan time", async () => {
    setup((b) => {
      b.records.packs.count = { keyboard: 3, mouse: 0 };
      b.records.packs.last_scan = Math.floor(Date.now() / 1000) - 7200;
    });
    await settle();
    expect(screen.getByText("Found 3 sound pack(s)")).toBeInTheDocument();
    expect(screen.getByText("Keyboard: 3")).toBeInTheDocument();
    expect(screen.getByText("Mouse: 0")).toBeInTheDocument();
    expect(screen.getByText("Last scan: 2 hours ago")).toBeInTheDocument();
  });

  it("refreshes with its pauses, the button disabled meanwhile", async () => {
    const { bridge, lines } = setup();
    await settle();
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    const button = screen.getByText("Refresh").closest("button")!;
    await user.click(button);
    expect(button).toBeDisabled();
    expect(button.textContent).toBe("Refreshing...");
    await vi.advanceTimersByTimeAsync(100);
    await settle();
    expect(button).toBeDisabled();
    await vi.advanceTimersByTimeAsync(100);
    await settle();
    expect(button).not.toBeDisabled();
    expect(lines().filter((l) => l.startsWith("🔄") || l.startsWith("✅"))).toEqual([
      "🔄 Refresh button clicked!",
      "🔄 Starting soundpack refresh operation...",
      "🔄 Calling state trigger...",
      "🔄 State trigger called successfully",
      "🔄 Reloading current soundpacks...",
      "✅ Soundpack refresh complete",
    ]);
    expect(
      bridge.calls.map((c) => c.method).filter((m) => m === "packs.refresh" || m === "packs.reloadCurrent"),
    ).toEqual(["packs.refresh", "packs.reloadCurrent"]);
  });

  it("opens the built-in and custom folders of each kind", async () => {
    const { bridge } = setup();
    await settle();
    for (const button of screen.getAllByText(/^(Keyboard|Mouse)$/, { selector: "button" }))
      await userEvent.click(button);
    expect(bridge.calls.filter((c) => c.method === "packs.openKindFolder").map((c) => c.params)).toEqual([
      { place: "built_in", kind: "keyboard" },
      { place: "built_in", kind: "mouse" },
      { place: "custom", kind: "keyboard" },
      { place: "custom", kind: "mouse" },
    ]);
  });

  it("links to the pack gallery and the editor with the campaign query", async () => {
    setup((b) => (b.records.web_addresses.pack_editor = "https://editor.example.org"));
    await settle();
    expect(screen.getByText("Browse sound packs").closest("a")!.getAttribute("href")).toBe(
      "https://clackwave.app/sound-packs?utm_source=clackwave&utm_medium=app&utm_campaign=soundpack_manager",
    );
    expect(screen.getByText("Open Editor").closest("a")!.getAttribute("href")).toBe(
      "https://editor.example.org/?utm_source=clackwave&utm_medium=app&utm_campaign=soundpack_manager",
    );
  });

  it("shows the links disabled where the build has no address", async () => {
    setup((b) => (b.records.web_addresses = { website: null, pack_editor: null }));
    await settle();
    for (const text of ["Browse sound packs", "Open Editor"]) {
      const link = screen.getByText(text).closest("a")!;
      expect(link.hasAttribute("href")).toBe(false);
      expect(link.className).toContain("btn-disabled");
    }
  });
});
