import { render } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import type { Notice } from "../bridge/protocol";
import { use_router } from "../libs/router";
import { render_in_interface } from "../test-utils";
import { use_keyboard_state, use_saved_themes } from "./interface";

describe("interface contexts", () => {
  it.each([
    ["the interface state", () => use_keyboard_state()],
    ["the router", () => use_router()],
  ])("%s throws when asked for outside its provider", (_name, use) => {
    const Probe = () => {
      use();
      return null;
    };
    expect(() => render(() => <Probe />)).toThrow(/outside its provider/);
  });

  it("takes saved themes only from a push with a new revision", () => {
    const { bridge, state } = render_in_interface(() => null);
    const theme = {
      id: "t1",
      name: "Mine",
      kind: "mine" as const,
      library_id: null,
      library_checksum: null,
      fingerprint: null,
      colors: { built_in: "Dark" as const },
      logo: null,
      background: null,
      created_at: "",
      updated_at: "",
    };
    bridge.push("savedThemes", {
      revision: 1,
      saved_themes: { state: "usable", themes: [theme], some_unreadable: false },
    });
    expect(state.saved_themes.themes.map((t) => t.id)).toEqual(["t1"]);
    bridge.push("savedThemes", { revision: 1, saved_themes: { state: "usable", themes: [], some_unreadable: false } });
    expect(state.saved_themes.themes).toHaveLength(1);
  });

  it("mirrors the counters and the key state", () => {
    let keyboard!: ReturnType<typeof use_keyboard_state>;
    const { bridge, state } = render_in_interface(() => {
      keyboard = use_keyboard_state();
      use_saved_themes();
      return null;
    });
    bridge.push("refresh", { counter: 7 });
    bridge.push("logGeneration", { generation: 3 });
    bridge.push("keyState", { last_key: "KeyB", pressed: true });
    expect([state.refresh(), state.log_generation(), keyboard.last_key, keyboard.pressed]).toEqual([
      7,
      3,
      "KeyB",
      true,
    ]);
  });

  it("keeps the newest three notices and drops a repeated error", () => {
    const { bridge, state } = render_in_interface(() => null);
    const notice = (id: number, message: string, kind: Notice["kind"] = "success"): Notice => ({
      id,
      message,
      kind,
      action: null,
    });
    bridge.push("notices", [notice(1, "Saved."), notice(2, "Broken.", "error")]);
    bridge.push("notices", [notice(3, "Broken.", "error"), notice(4, "Saved."), notice(5, "Done.")]);
    expect(state.notices.map((n) => n.id)).toEqual([2, 4, 5]);
  });
});
