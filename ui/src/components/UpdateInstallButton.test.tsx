import { screen, waitFor } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { create_mock_bridge } from "../bridge/mock";
import { update_offer } from "../bridge/mock_records";
import type { UpdateDownloadState } from "../bridge/protocol";
import { calls_of, render_in_interface, settle } from "../test-utils";
import { UpdateInstallButton } from "./UpdateInstallButton";

function render_button(download: UpdateDownloadState, version = "3.6.0") {
  const bridge = create_mock_bridge({ snapshot: { update: { info: null, download } } });
  return render_in_interface(() => <UpdateInstallButton info={update_offer(version)} />, { bridge });
}

describe("UpdateInstallButton", () => {
  it.each([
    ["idle", { state: "idle" }, "Update now", null, false],
    ["downloading", { state: "downloading", version: "3.6.0" }, "Downloading new version...", "v3.6.0", true],
    ["ready", { state: "ready", version: "3.6.0" }, "Installing...", "v3.6.0 downloaded and verified.", true],
  ] as const)("%s", (_name, download, label, line, disabled) => {
    render_button(download);
    const button = screen.getByRole("button", { name: label });
    expect(button.hasAttribute("disabled")).toBe(disabled);
    if (line) expect(screen.getByText(line)).toBeInTheDocument();
  });

  it("a failure of this version offers a retry and the release page", async () => {
    const h = render_button({ state: "failed", version: "3.6.0", message: "No installer asset in this release" });
    expect(screen.getByText("No installer asset in this release")).toBeInTheDocument();
    await waitFor(() =>
      expect(screen.getByRole("link", { name: "Open download page" })).toHaveAttribute(
        "href",
        "https://github.com/quillbright/clackwave/releases/tag/v3.6.0",
      ),
    );
    await userEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(calls_of(h.bridge, "updates.install")).toEqual([{ latest_version: "3.6.0" }]);
    // The back end's download starts.
    h.bridge.push("update", { info: null, download: { state: "downloading", version: "3.6.0" } });
    await waitFor(() => expect(screen.getByText("Downloading new version...")).toBeInTheDocument());
    expect(calls_of(h.bridge, "updates.clearStaleFailure")).toEqual([]);
  });

  it("a failure left by an older offer is cleared, then the button offers the update", async () => {
    const h = render_button({ state: "failed", version: "3.5.12", message: "Download failed: HTTP 404 Not Found" });
    await waitFor(() => expect(calls_of(h.bridge, "updates.clearStaleFailure")).toEqual([{ latest_version: "3.6.0" }]));
    expect(screen.queryByRole("button", { name: "Update now" })).toBeNull();
    // The back end clears the old failure.
    h.bridge.push("update", { info: null, download: { state: "idle" } });
    await waitFor(() => expect(screen.getByRole("button", { name: "Update now" })).toBeInTheDocument());
  });

  it("a refused start is shown to the user", async () => {
    const h = render_button({ state: "idle" });
    h.bridge.fail_next("updates.install", "This update is no longer offered.");
    await userEvent.click(screen.getByRole("button", { name: "Update now" }));
    await settle();
    expect(h.state.notices.map((n) => n.message)).toEqual(["This update is no longer offered."]);
  });
});
