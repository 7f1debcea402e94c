import { render, screen } from "@solidjs/testing-library";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { after_frames } from "../../test-utils";
import { Collapse, reset_collapse_state } from "./Collapse";

const box = (title: string) => screen.getByLabelText(title) as HTMLInputElement;

describe("Collapse", () => {
  beforeEach(reset_collapse_state);

  it("two open-by-default sections: a click on the first closes the group, then the second opens alone", async () => {
    render(() => (
      <>
        <Collapse title="A" group="g" default_open>
          a
        </Collapse>
        <Collapse title="B" group="g" default_open>
          b
        </Collapse>
        <Collapse title="C" group="other" default_open>
          c
        </Collapse>
      </>
    ));
    expect([box("A").checked, box("B").checked, box("C").checked]).toEqual([true, true, true]);
    await userEvent.click(box("A"));
    expect([box("A").checked, box("B").checked, box("C").checked]).toEqual([false, false, true]);
    await userEvent.click(box("B"));
    expect([box("A").checked, box("B").checked]).toEqual([false, true]);
    await userEvent.click(box("B"));
    expect(box("B").checked).toBe(false);
  });

  it("builds a closed section's content a frame later, keeps it once built, and a lazy one's only while open", async () => {
    render(() => (
      <>
        <Collapse title="Open" group="g" default_open>
          open content
        </Collapse>
        <Collapse title="Closed" group="g">
          closed content
        </Collapse>
        <Collapse title="Lazy" group="g" lazy>
          lazy content
        </Collapse>
      </>
    ));
    expect(screen.getByText("open content")).toBeInTheDocument();
    expect(screen.queryByText("closed content")).toBeNull();
    await after_frames();
    expect(screen.getByText("closed content")).toBeInTheDocument();
    expect(screen.queryByText("lazy content")).toBeNull();
    await userEvent.click(box("Lazy"));
    expect(screen.getByText("lazy content")).toBeInTheDocument();
    expect(screen.getByText("open content")).toBeInTheDocument();
    await userEvent.click(box("Lazy"));
    expect(screen.queryByText("lazy content")).toBeNull();
  });

  it("keeps the open section when the sections are rebuilt", async () => {
    const first = render(() => (
      <Collapse title="A" group="g">
        a
      </Collapse>
    ));
    await userEvent.click(box("A"));
    first.unmount();
    render(() => (
      <Collapse title="A" group="g">
        a
      </Collapse>
    ));
    expect(box("A").checked).toBe(true);
  });

  it("builds lazy content only while open, and shows the dot and classes", async () => {
    const { container } = render(() => (
      <Collapse
        title="Debug"
        group="g"
        lazy
        show_dot
        class="border"
        extra_class="x"
        title_class="collapse-title font-semibold text-error"
      >
        <span>inside</span>
      </Collapse>
    ));
    expect(container.firstElementChild!.className).toBe("collapse relative w-full collapse-arrow border x");
    expect(container.querySelector(".w-2.h-2.rounded-full.bg-primary")).not.toBeNull();
    expect(screen.queryByText("inside")).toBeNull();
    await userEvent.click(box("Debug"));
    expect(screen.getByText("inside")).toBeInTheDocument();
  });
});
