import { render } from "solid-js/web";
import { create_webkit_bridge, type Bridge } from "./bridge/client";
import { App } from "./libs/ui";

async function bridge(): Promise<Bridge> {
  if (import.meta.env.MODE === "mock") {
    const { demo_bridge } = await import("../dev/demo");
    return demo_bridge(window.location.search);
  }
  return create_webkit_bridge();
}

const root = document.getElementById("root");
if (root) {
  void bridge().then((b) => render(() => <App bridge={b} />, root));
}
