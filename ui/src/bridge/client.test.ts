import { describe, expect, it, vi } from "vitest";
import { BridgeError, create_webkit_bridge } from "./client";

function fake_host(answer: (message: { id: number; method: string; params: unknown }) => unknown) {
  const sent: unknown[] = [];
  const host: Record<string, unknown> = {
    webkit: {
      messageHandlers: {
        bridge: {
          postMessage: async (message: { id: number; method: string; params: unknown }) => {
            sent.push(message);
            return answer(message);
          },
        },
      },
    },
  };
  return {
    host,
    sent,
    push: (event: string, data: unknown) => (host.__clackwave_push as (e: string, d: unknown) => void)(event, data),
  };
}

describe("webkit bridge", () => {
  it("sends {id, method, params} and resolves with the result", async () => {
    const { host, sent } = fake_host((m) => ({ id: m.id, ok: true, result: { revision: 4 } }));
    const bridge = create_webkit_bridge(host);
    await expect(bridge.call("config.get", {})).resolves.toEqual({ revision: 4 });
    await bridge.call("settings.setSwitch", { key: "floating_dock", value: true });
    expect(sent).toEqual([
      { id: 1, method: "config.get", params: {} },
      { id: 2, method: "settings.setSwitch", params: { key: "floating_dock", value: true } },
    ]);
  });

  it.each([
    [
      "an error reply",
      (id: number) => ({ id, ok: false, error: "Could not save your changes. disk full" }),
      "Could not save your changes. disk full",
    ],
    ["a reply as JSON text", (id: number) => JSON.stringify({ id, ok: false, error: "Refused." }), "Refused."],
    [
      "a reply for another request",
      (id: number) => ({ id: id + 1, ok: true, result: null }),
      "The program answered a different request.",
    ],
    ["an unreadable reply", () => "not json", "The program sent a reply the window could not read."],
    [
      "an ok reply without a result",
      (id: number) => ({ id, ok: true }),
      "The program sent a reply the window could not read.",
    ],
  ])("rejects %s with a BridgeError", async (_name, answer, message) => {
    const { host } = fake_host((m) => answer(m.id));
    const call = create_webkit_bridge(host).call("app.info", {});
    await expect(call).rejects.toBeInstanceOf(BridgeError);
    await expect(call).rejects.toThrow(message);
  });

  it("hands pushes to their listeners until they unsubscribe, and drops unknown events", () => {
    const { host, push } = fake_host(() => null);
    const bridge = create_webkit_bridge(host);
    const seen: unknown[] = [];
    const stop = bridge.listen("keyState", (data) => seen.push(data));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    push("keyState", { last_key: "KeyA", pressed: true });
    push("keyState", '{"last_key":"KeyA","pressed":false}');
    push("noSuchEvent", {});
    stop();
    push("keyState", { last_key: "KeyB", pressed: true });
    expect(seen).toEqual([
      { last_key: "KeyA", pressed: true },
      { last_key: "KeyA", pressed: false },
    ]);
    expect(warn).toHaveBeenCalledOnce();
    warn.mockRestore();
  });

  it("refuses to start without the message handler", () => {
    expect(() => create_webkit_bridge({})).toThrow();
  });
});
