import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { beforeEach, describe, expect, it } from "vitest";
import { create_mock_bridge } from "../../bridge/mock";
import { render_in_interface, settle } from "../../test-utils";
import { CUSTOMIZE_TAB } from "../customize/CustomizeTabs";
import { CustomizePage } from "./CustomizePage";

const radio = (label: string) => screen.getByRole("radio", { name: label }) as HTMLInputElement;

describe("CustomizePage", () => {
  beforeEach(() => CUSTOMIZE_TAB.set("Themes"));

  it("starts on the Themes tab with one panel, right after the active label", async () => {
    render_in_interface(() => <CustomizePage />);
    await settle();
    expect(screen.getByText("Customize")).toBeInTheDocument();
    expect(screen.getByText("Vibe it your way!")).toBeInTheDocument();
    const panels = document.querySelectorAll(".tab-content");
    expect(panels).toHaveLength(1);
    expect(panels[0]!.previousElementSibling).toBe(radio("Themes").closest("label"));
    expect(radio("Themes").checked).toBe(true);
    expect(screen.getByText("Ready-made")).toBeInTheDocument();
  });

  it("keeps the chosen tab when the page is left and shown again", async () => {
    const bridge = create_mock_bridge();
    const first = render_in_interface(() => <CustomizePage />, { bridge });
    await settle();
    fireEvent.click(radio("Logo"));
    await waitFor(() => expect(screen.getByText("Use my own logo")).toBeInTheDocument());
    expect(screen.queryByText("Ready-made")).toBeNull();
    expect(document.querySelectorAll(".tab-content")).toHaveLength(1);
    expect(document.querySelector(".tab-content")!.previousElementSibling).toBe(radio("Logo").closest("label"));
    first.result.unmount();

    render_in_interface(() => <CustomizePage />, { bridge });
    await settle();
    expect(radio("Logo").checked).toBe(true);
    expect(screen.getByText("Use my own logo")).toBeInTheDocument();
  });

  it("a tab switch makes the body afresh", async () => {
    render_in_interface(() => <CustomizePage />);
    await settle();
    fireEvent.click(radio("Colors"));
    fireEvent.click(await screen.findByText("New colors"));
    expect(screen.getByText("Color code (advanced)")).toBeInTheDocument();
    fireEvent.click(radio("Background"));
    fireEvent.click(radio("Colors"));
    await settle();
    expect(screen.queryByText("Color code (advanced)")).toBeNull();
  });
});
