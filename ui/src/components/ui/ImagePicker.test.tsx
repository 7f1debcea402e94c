import { fireEvent, screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { render_in_interface, settle } from "../../test-utils";
import { LINK_BAD_CHARACTER, LINK_INCOMPLETE, LINK_NOT_SECURE } from "../../utils/image_links";
import { ImagePicker } from "./ImagePicker";

function setup(value: string | null = "/custom-images/old.png") {
  const reported: (string | null)[] = [];
  const harness = render_in_interface(() => <ImagePicker value={value} on_change={(v) => reported.push(v)} />);
  return { ...harness, reported };
}

describe("ImagePicker", () => {
  it("reports a pasted link without the spaces around it and an emptied box as no image", () => {
    const { reported } = setup();
    const box = screen.getByPlaceholderText("Paste an image link");
    fireEvent.input(box, { target: { value: " https://x/a.png " } });
    fireEvent.input(box, { target: { value: "" } });
    expect(reported).toEqual(["https://x/a.png", null]);
  });

  it.each([
    ["half typed", "https:/", LINK_INCOMPLETE],
    ["only the scheme", "https://", LINK_INCOMPLETE],
    ["plain http", "http://example.com/a.png", LINK_NOT_SECURE],
    ["a path on this computer", "/home/me/a.png", LINK_NOT_SECURE],
    ["a space inside", "https://example.com/a b.png", LINK_BAD_CHARACTER],
  ])("does not report a link that is %s and says why in the field", (_case, text, message) => {
    const { reported } = setup();
    const box = screen.getByPlaceholderText("Paste an image link");
    fireEvent.input(box, { target: { value: text } });
    expect(reported).toEqual([]);
    expect(box.getAttribute("aria-invalid")).toBe("true");
    expect(document.getElementById(box.getAttribute("aria-describedby")!)!.textContent).toBe(message);
    fireEvent.input(box, { target: { value: "https://example.com/a.png" } });
    expect(reported).toEqual(["https://example.com/a.png"]);
    expect(screen.queryByText(message)).toBeNull();
    expect(box.getAttribute("aria-invalid")).toBe("false");
  });

  it("reports the stored copy's address of a picked file", async () => {
    const { bridge, reported } = setup();
    bridge.override("files.choose", { token: "t1", file_name: "cat.png" });
    bridge.override("images.store", ({ token }) => ({ url: `/custom-images/${token}.png` }));
    await userEvent.click(screen.getByTitle("Pick an image"));
    await settle();
    expect(reported).toEqual(["/custom-images/t1.png"]);
    expect(bridge.calls.find((c) => c.method === "files.choose")?.params).toEqual({ purpose: "image" });
    expect(bridge.calls.find((c) => c.method === "images.store")?.params).toEqual({ token: "t1" });
  });

  it("does nothing when the dialog is cancelled", async () => {
    const { bridge, reported } = setup();
    await userEvent.click(screen.getByTitle("Pick an image"));
    await settle();
    expect(reported).toEqual([]);
    expect(bridge.calls.some((c) => c.method === "images.store")).toBe(false);
  });

  it("logs the store's refusal, shows the fixed toast and keeps the previous image", async () => {
    const { bridge, reported, state, lines } = setup();
    bridge.override("files.choose", { token: "t1", file_name: "evil.svg" });
    bridge.fail_next("images.store", "This is not a PNG, JPEG, GIF, WebP or BMP image.");
    await userEvent.click(screen.getByTitle("Pick an image"));
    await settle();
    expect(reported).toEqual([]);
    expect(lines()).toContain("Failed to copy image: This is not a PNG, JPEG, GIF, WebP or BMP image.");
    expect(state.notices.map((n) => [n.kind, n.message])).toEqual([
      ["error", "Could not use this image. Try another one."],
    ]);
    expect((screen.getByPlaceholderText("Paste an image link") as HTMLInputElement).value).toBe(
      "/custom-images/old.png",
    );
  });
});
