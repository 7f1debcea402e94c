import { createEffect } from "solid-js";
import { describe, expect, it } from "vitest";
import { render_in_interface, settle } from "../test-utils";
import { read_config_signal, use_config, type UseConfig } from "./config";

function Probe(props: { out: (hook: UseConfig) => void; runs: { floating: number } }) {
  const hook = use_config();
  props.out(hook);
  createEffect(() => {
    void hook.config.floating_dock;
    props.runs.floating += 1;
  });
  return null;
}

function setup() {
  let hook!: UseConfig;
  const runs = { floating: 0 };
  const harness = render_in_interface(() => <Probe out={(h) => (hook = h)} runs={runs} />);
  // The back end stores the switch and answers with the settings.
  harness.bridge.override("settings.setSwitch", ({ key, value }) =>
    harness.bridge.change_config((c) => (c[key] = value)),
  );
  return { ...harness, hook: () => hook, runs };
}

describe("use_config", () => {
  it("runs a change through the back end and shows its reply", async () => {
    const { bridge, hook, runs } = setup();
    await hook().update("settings.setSwitch", { key: "floating_dock", value: true });
    expect(hook().config.floating_dock).toBe(true);
    expect(bridge.calls.at(-1)).toMatchObject({
      method: "settings.setSwitch",
      params: { key: "floating_dock", value: true },
    });
    expect(runs.floating).toBe(2);
  });

  it("ignores a push of the change it already holds, and an older one", async () => {
    const { bridge, hook, runs, state } = setup();
    const before = bridge.records.snapshot.config.revision;
    await hook().update("settings.setSwitch", { key: "floating_dock", value: true });
    expect(state.config_revision()).toBe(before + 1);
    bridge.push("config", bridge.records.snapshot.config);
    bridge.push("config", {
      revision: before,
      config: { ...bridge.records.snapshot.config.config, floating_dock: false },
    });
    expect(hook().config.floating_dock).toBe(true);
    expect(runs.floating).toBe(2);
  });

  it("wakes no reader for a newer snapshot that changes only other fields", () => {
    const { bridge, runs } = setup();
    bridge.push(
      "config",
      bridge.change_config((c) => (c.custom_css = "a {}")),
    );
    expect(runs.floating).toBe(1);
  });

  it("takes changes made elsewhere from the pushes", () => {
    const { bridge, hook } = setup();
    bridge.push(
      "config",
      bridge.change_config((c) => (c.enable_sound = false)),
    );
    expect(hook().config.enable_sound).toBe(false);
  });

  it("shows a refused change's sentence as an error notice and keeps the settings", async () => {
    const { bridge, hook, state } = setup();
    bridge.fail_next("sound.saveVolume", "The volume must be between 0 and 2.");
    await hook().update("sound.saveVolume", { kind: "keyboard", volume: 2.5 });
    await settle();
    expect(hook().config.volume).toBe(1);
    expect(state.notices.map((n) => [n.kind, n.message])).toEqual([["error", "The volume must be between 0 and 2."]]);
  });
});

describe("read_config_signal", () => {
  it("hands out a plain copy that does not write through", () => {
    const { hook } = setup();
    const copy = read_config_signal(hook().config);
    copy.floating_dock = true;
    copy.soundpacks_seen.push("keyboard/x");
    expect(hook().config.floating_dock).toBe(false);
    expect(hook().config.soundpacks_seen).toEqual([]);
  });
});
